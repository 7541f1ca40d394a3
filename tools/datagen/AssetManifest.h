#pragma once

#include <string>

class AssetWriter;
struct AssetEntry;

// Writes the entry's file through the writer, whose target is already set; false on failure
// (the writer's error says why).
using AssetGenerator = bool (*)(const AssetEntry& entry, AssetWriter& out);

// One file of the data set, named as the engine asks for it: a path category (the
// configuration maps it to a directory), a name and an extension.
struct AssetEntry {
    const char* category;
    const char* name;
    const char* extension;
    AssetGenerator generate;
    // Which of the generator's products this is (a font, a picture of a set ...).
    int variant;
    // One line for the listing.
    const char* about;
};

// Every file the generator writes, in writing order. An asset is added with one line of
// the table in AssetManifest.cpp.
class AssetManifest {
public:
    static int count();
    static const AssetEntry& entry(int i);
    // Null when the data set has no such file.
    static const AssetEntry* find(const std::string& category, const std::string& name, const std::string& extension);
    // "category name.extension"
    static std::string label(const AssetEntry& entry);
};
