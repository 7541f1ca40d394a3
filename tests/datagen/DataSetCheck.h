#pragma once

#include <string>
#include <vector>

// Reads every file of the manifest from the data set the file layer currently points at,
// each through the engine's own reader for its kind, and returns one line per file that is
// missing or unreadable, naming the file ("<path>: <what is wrong>").
std::vector<std::string> checkDataSet();
