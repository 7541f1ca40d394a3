// datagen: writes the stand-in data set into a program directory.
//   datagen [--config FILE] [--only TEXT] [--verbose] DIRECTORY
//   datagen --list
//   datagen --music FILE SECONDS RATE CHANNELS   (the music's start at another rate, for tests)
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/DataGenerator.h"
#include "tools/datagen/SongSynth.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Prints the usage text and returns 2, which keeps argument errors apart from the 1 that `main`
// returns when reading the configuration or generating the data fails.
int usage()
{
    std::fprintf(stderr, "usage: datagen [--config FILE] [--only TEXT] [--verbose] DIRECTORY\n"
                         "       datagen --list\n"
                         "       datagen --music FILE SECONDS RATE CHANNELS\n"
                         "Writes the stand-in data set below DIRECTORY (the program's directory) at the data\n"
                         "paths FILE names (default DIRECTORY/demo.cfg).\n");
    return 2;
}

// Reads the whole file as raw bytes. It returns false only when the file cannot be opened, and
// leaves `text` untouched in that case.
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

// The music's first seconds at rate with channels, as one Ogg Vorbis file.
int writeTestMusic(const std::string& path, double seconds, long rate, int channels)
{
    const std::vector<unsigned char> bytes = SongSynth::encodeAt(seconds, rate, channels);
    std::ofstream out(path, std::ios::binary);
    // An empty encoding counts as a failure just as a failed write does.
    if (bytes.empty() || !out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "datagen: cannot write %s s of music at %ld Hz, %d channel(s) to %s\n",
                     std::to_string(seconds).c_str(), rate, channels, path.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    DataGenerator::Options options;
    std::string configPath;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // `--list` takes effect wherever it appears: options already parsed are ignored and
        // nothing is generated.
        if (arg == "--list") {
            for (int k = 0; k < AssetManifest::count(); ++k) {
                const AssetEntry& e = AssetManifest::entry(k);
                std::printf("%-9s %-36s %s\n", e.category, (std::string(e.name) + "." + e.extension).c_str(), e.about);
            }
            return 0;
        }
        // `--music` is honoured only when exactly four arguments follow it. Any other count falls
        // through to `usage`. The numbers are not validated, so non-numeric text becomes 0.
        if (arg == "--music" && argc == i + 5)
            return writeTestMusic(argv[i + 1], std::atof(argv[i + 2]), std::atol(argv[i + 3]), std::atoi(argv[i + 4]));
        // Options that take a value need a following argument, otherwise `usage` runs.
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
    // A slash is appended so later joins work, e.g. "out" becomes "out/" and the default
    // configuration becomes "out/demo.cfg".
    if (options.root.back() != '/')
        options.root += '/';
    if (configPath.empty())
        configPath = options.root + "demo.cfg";
    if (!readFile(configPath, options.config)) {
        std::fprintf(stderr, "datagen: cannot read the configuration %s\n", configPath.c_str());
        return 1;
    }

    // Only the generator run is timed, not reading the configuration.
    const auto start = std::chrono::steady_clock::now();
    DataGenerator generator;
    const bool ok = generator.run(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Failed files add their bytes to the total as well.
    unsigned long long total = 0;
    for (const DataGenerator::FileReport& file : generator.reports()) {
        total += file.bytes;
        // Failures are always reported on stderr. Successful files are listed only with
        // `--verbose`.
        if (!file.ok)
            std::fprintf(stderr, "datagen: %s: %s (%s)\n", file.path.c_str(), file.error.c_str(), file.label.c_str());
        else if (verbose)
            std::printf("%8.3f s %10llu  %s\n", file.seconds, static_cast<unsigned long long>(file.bytes), file.path.c_str());
    }
    std::printf("datagen: %zu files, %llu bytes in %.1f s%s\n", generator.reports().size(), total, seconds, ok ? "" : " - FAILED");
    // The exit status follows the result of `run`, not a count of the failed reports.
    return ok ? 0 : 1;
}
