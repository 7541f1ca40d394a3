#pragma once

#include "tools/datagen/AssetManifest.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes the data set into a program directory: each manifest entry goes to the path the
// configuration's data directories give it, relative to that directory, exactly as the
// program would look for it there. All category directories are made, also those nothing
// is written to yet (the scene cache is written there at run time).
class DataGenerator {
public:
    struct Options {
        // The program's directory: the configured data paths are relative to it.
        std::string root;
        // The configuration text (demo.cfg) whose data paths are used.
        std::string config;
        // Only entries whose label contains this text (all when empty).
        std::string only;
    };

    struct FileReport {
        std::string label;
        std::string path;
        std::uint64_t bytes = 0;
        double seconds = 0.0;
        bool ok = false;
        // The writer's error or what the engine reported while writing.
        std::string error;
    };

    // Runs every entry (on after a failure, so one report names every broken file);
    // true when all succeeded.
    bool run(const Options& options);
    const std::vector<FileReport>& reports() const { return files; }

    // Path of an entry under the file layer's rules, with the file layer set up for root
    // and config as run() does it.
    static std::string pathOf(const AssetEntry& entry);
    // Makes the file layer resolve data paths against root with this configuration.
    static void useTree(const std::string& root, const std::string& config);

private:
    // Removes the program's cache of a scene (its .qvn), which would hide a rewritten file.
    static void dropSceneCache(const char* name);

    std::vector<FileReport> files;
};
