#pragma once

#include <cstddef>
#include <string>

class Image;
class Object;

// Writes one asset file at a time, never leaving a half-written one behind: every file goes
// through the engine's safe save (core/SafeFile), written under a temporary name beside its
// target, synced and renamed over it only when complete, so an interrupted run or a power
// cut leaves either the old file or the new one.
class AssetWriter {
public:
    // The file the next write goes to; its directory is created when missing.
    bool begin(const std::string& path);
    const std::string& path() const { return target; }

    bool writeBytes(const void* bytes, std::size_t size);
    bool writeText(const std::string& text) { return writeBytes(text.data(), text.size()); }
    // JPEG through the engine's writer.
    bool writePicture(Image& picture, int quality);
    // The object's record as a packed file (one zlib stream) through the file layer; the
    // target's extension must be one the file layer packs.
    bool writePacked(Object& content);

    // Why the last write failed.
    const std::string& error() const { return failure; }

    // Creates a directory and its parents; true when it exists afterwards.
    static bool makeDirectories(const std::string& directory);

private:
    bool fail(const std::string& why);

    std::string target;
    std::string failure;
};
