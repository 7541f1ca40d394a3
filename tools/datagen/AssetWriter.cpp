#include "tools/datagen/AssetWriter.h"

#include "core/Image.h"
#include "core/wFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool nonEmptyFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

} // namespace

bool AssetWriter::makeDirectories(const std::string& directory)
{
    if (directory.empty() || isDirectory(directory))
        return true;
    for (std::size_t slash = directory.find('/', 1); slash != std::string::npos; slash = directory.find('/', slash + 1))
        ::mkdir(directory.substr(0, slash).c_str(), 0755);
    ::mkdir(directory.c_str(), 0755);
    return isDirectory(directory);
}

bool AssetWriter::begin(const std::string& path)
{
    target = path;
    failure.clear();
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && !makeDirectories(path.substr(0, slash)))
        return fail("cannot create the directory " + path.substr(0, slash));
    return true;
}

bool AssetWriter::fail(const std::string& why)
{
    failure = why;
    return false;
}

bool AssetWriter::replaceTarget(const std::string& temporary)
{
    if (!nonEmptyFile(temporary)) {
        std::remove(temporary.c_str());
        return fail("nothing was written to " + temporary);
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(temporary.c_str());
        return fail("cannot rename " + temporary + ": " + why);
    }
    return true;
}

bool AssetWriter::writeBytes(const void* bytes, std::size_t size)
{
    const std::string temporary = target + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return fail("cannot create " + temporary + ": " + std::strerror(errno));
    bool ok = size == 0 || std::fwrite(bytes, 1, size, file) == size;
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok) {
        std::remove(temporary.c_str());
        return fail("cannot write " + temporary);
    }
    return replaceTarget(temporary);
}

bool AssetWriter::writePicture(Image& picture, int quality)
{
    // The engine's writer appends ".jpg" to the name it is given.
    const std::string stem = target + ".part";
    picture.saveJPG(stem.c_str(), quality);
    return replaceTarget(stem + ".jpg");
}

bool AssetWriter::writePacked(Object& content)
{
    if (!wFile::isPackedName(target.c_str()))
        return fail(target + " is not a packed file name");
    // Packed files are written beside the target and renamed by the file layer itself.
    wFile file(target.c_str(), true);
    if (!file.isOpen())
        return fail("cannot create " + target);
    content.serialize(&file);
    file.close();
    if (!nonEmptyFile(target))
        return fail("the packed file was not written: " + target);
    return true;
}
