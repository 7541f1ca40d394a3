// datagen: writes the stand-in data set into a program directory.
//   datagen [--config FILE] [--only TEXT] [--verbose] DIRECTORY
//   datagen --list
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/DataGenerator.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: datagen [--config FILE] [--only TEXT] [--verbose] DIRECTORY\n"
                         "       datagen --list\n"
                         "Writes the stand-in data set below DIRECTORY (the program's directory) at the data\n"
                         "paths FILE names (default DIRECTORY/demo.cfg).\n");
    return 2;
}

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    DataGenerator::Options options;
    std::string configPath;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            for (int k = 0; k < AssetManifest::count(); ++k) {
                const AssetEntry& e = AssetManifest::entry(k);
                std::printf("%-9s %-36s %s\n", e.category, (std::string(e.name) + "." + e.extension).c_str(), e.about);
            }
            return 0;
        }
        if (arg == "--config" && i + 1 < argc)
            configPath = argv[++i];
        else if (arg == "--only" && i + 1 < argc)
            options.only = argv[++i];
        else if (arg == "--verbose")
            verbose = true;
        else if (!arg.empty() && arg[0] != '-' && options.root.empty())
            options.root = arg;
        else
            return usage();
    }
    if (options.root.empty())
        return usage();
    if (options.root.back() != '/')
        options.root += '/';
    if (configPath.empty())
        configPath = options.root + "demo.cfg";
    if (!readFile(configPath, options.config)) {
        std::fprintf(stderr, "datagen: cannot read the configuration %s\n", configPath.c_str());
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    DataGenerator generator;
    const bool ok = generator.run(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unsigned long long total = 0;
    for (const DataGenerator::FileReport& file : generator.reports()) {
        total += file.bytes;
        if (!file.ok)
            std::fprintf(stderr, "datagen: %s: %s (%s)\n", file.path.c_str(), file.error.c_str(), file.label.c_str());
        else if (verbose)
            std::printf("%8.3f s %10llu  %s\n", file.seconds, static_cast<unsigned long long>(file.bytes), file.path.c_str());
    }
    std::printf("datagen: %zu files, %llu bytes in %.1f s%s\n", generator.reports().size(), total, seconds, ok ? "" : " - FAILED");
    return ok ? 0 : 1;
}
