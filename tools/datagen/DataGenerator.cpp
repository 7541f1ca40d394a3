/*
 * Writes every manifest entry to disk and keeps one report per entry, continuing past failures.
 * run() first points the file layer at the chosen tree through useTree(), then makes each category
 * directory. After that it writes entry by entry through one AssetWriter, timing each write. A
 * write fails when the writer reports an error, when the engine says anything while it runs, or
 * when the file ends up missing or empty. EngineReports catches the engine's debug lines and
 * message boxes for the whole of run() and puts back the previous handlers when it is destroyed.
 */
#include "tools/datagen/DataGenerator.h"

#include "core/FileIO.h"
#include "core/IniFile.h"
#include "platform/os/DebugOutput.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "tools/datagen/AssetWriter.h"

#include <chrono>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Every category the file layer knows besides "main".
const char* const categories[] = {"qvn", "demo", "level", "misc", "music", "textures", "vrml"};

// A failed stat gives 0, so a missing file and an empty one look the same to the callers.
std::uint64_t fileSize(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// Collects what the engine says while one file is written: any debug line or message box
// there means the writer hit trouble.
class EngineReports {
public:
    EngineReports()
    {
        previousSink = platform::setDebugSink([this](const char* text, platform::TextKind) {
            // Bare newlines and empty strings are not counted, so they never fail an entry.
            if (text[0] != '\n' && text[0] != '\0')
                said += (said.empty() ? "" : "; ") + std::string(text);
        });
        previousHook = platform::setMessageBoxHook([this](const char* text, const char*, unsigned) {
            said += (said.empty() ? "" : "; ") + std::string(text);
            // Every box is answered at once, so a generator that raises one does not block the
            // run.
            return platform::IDOK;
        });
    }
    ~EngineReports()
    {
        platform::setDebugSink(previousSink);
        platform::setMessageBoxHook(previousHook);
        platform::resetMessageQueue();
    }
    // Hands back the collected text and empties it, so each entry is charged only with what was
    // said during its own write.
    std::string take()
    {
        std::string text;
        text.swap(said);
        return text;
    }

private:
    std::string said;
    platform::DebugSink previousSink;
    platform::MessageBoxHook previousHook;
};

} // namespace

void DataGenerator::useTree(const std::string& root, const std::string& config)
{
    // A separator is added unless the root is empty or already ends in one: "out" becomes "out/",
    // and "" stays "" so paths stay relative.
    baseDirectory = (root.empty() || root.back() == '/' ? root : root + "/").c_str();
    demoConfig.clear();
    demoConfig.parseText(config.data(), static_cast<int>(config.size()));
}

std::string DataGenerator::pathOf(const AssetEntry& entry)
{
    return makePath(entry.name, entry.extension, entry.category).getCString();
}

void DataGenerator::dropSceneCache(const char* name)
{
    // The program prefers a scene's cache to its VRML file; one written from an older file
    // would hide the new one.
    const String cache = makePath(String(name).toLower(), "qvn", "qvn");
    std::remove(cache.getCString());
}

bool DataGenerator::run(const Options& options)
{
    files.clear();
    EngineReports engine;
    useTree(options.root, options.config);
    bool allOk = true;
    for (const char* category : categories) {
        // The name and extension are dummies; only the directory part of the resolved path is
        // used.
        const std::string directory = makePath("x", "x", category).getPath().getCString();
        if (!AssetWriter::makeDirectories(directory)) {
            files.push_back({std::string(category) + " directory", directory, 0, 0.0, false, "cannot create the directory"});
            allOk = false;
        }
    }
    // Anything said while the directories were made is dropped here, so it is not blamed on the
    // first entry.
    engine.take();

    AssetWriter writer;
    for (int i = 0; i < AssetManifest::count(); ++i) {
        const AssetEntry& entry = AssetManifest::entry(i);
        FileReport report;
        report.label = AssetManifest::label(entry);
        if (!options.only.empty() && report.label.find(options.only) == std::string::npos)
            continue;
        report.path = pathOf(entry);
        const auto start = std::chrono::steady_clock::now();
        // The generator runs only if begin() succeeded.
        report.ok = writer.begin(report.path) && entry.generate(entry, writer);
        report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report.error = writer.error();
        const std::string said = engine.take();
        if (!said.empty()) {
            report.ok = false;
            report.error += (report.error.empty() ? "" : "; ") + said;
        }
        // A generator that reports success but leaves no bytes is still counted as a failure.
        if (report.ok && fileSize(report.path) == 0) {
            report.ok = false;
            report.error = "the file is missing or empty";
        }
        if (!report.ok && report.error.empty())
            report.error = "the generator failed";
        // Measured again after the checks, so a failed report still shows how much was written.
        report.bytes = fileSize(report.path);
        // Only a scene that was written successfully has its cache removed.
        if (report.ok && entry.category == std::string("vrml"))
            dropSceneCache(entry.name);
        allOk = allOk && report.ok;
        files.push_back(report);
    }
    return allOk;
}
