/*
 * Turns an asset's bytes, picture or packed object into a file at one path. begin sets the target,
 * clears the last error and makes the target's directory, and then one write method saves the
 * file. Every failure goes through fail, which records the reason and returns false, so callers
 * stop at the first false and read error().
 */
#include "tools/datagen/AssetWriter.h"

#include "core/Image.h"
#include "core/SafeFile.h"
#include "core/wFile.h"

#include <sys/stat.h>

namespace {

bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool AssetWriter::makeDirectories(const std::string& directory)
{
    if (directory.empty() || isDirectory(directory))
        return true;
    // Starting the search at 1 skips a leading slash. Each prefix, such as "out/a" for "out/a/b",
    // is made in turn. mkdir's results go unchecked, and the final isDirectory test decides.
    for (std::size_t slash = directory.find('/', 1); slash != std::string::npos; slash = directory.find('/', slash + 1))
        ::mkdir(directory.substr(0, slash).c_str(), 0755);
    ::mkdir(directory.c_str(), 0755);
    return isDirectory(directory);
}

bool AssetWriter::begin(const std::string& path)
{
    target = path;
    failure.clear();
    // A path with no slash names a file in the current directory, so no directory is made.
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

bool AssetWriter::writeBytes(const void* bytes, std::size_t size)
{
    if (size == 0)
        return fail("nothing to write to " + target);
    // The engine's own safe save: a synced temporary file renamed over the target.
    if (!SafeFile::save(target.c_str(), bytes, size))
        return fail("cannot save " + target + " (the log says why)");
    return true;
}

bool AssetWriter::writePicture(Image& picture, int quality)
{
    // The engine's writer appends ".jpg" to the name it is given, and saves safely.
    const std::string extension = ".jpg";
    if (target.size() <= extension.size() || target.compare(target.size() - extension.size(), extension.size(), extension) != 0)
        return fail(target + " is not a .jpg file name");
    // saveJPG gets the name without its suffix, for example "out/Glowy" for "out/Glowy.jpg".
    if (!picture.saveJPG(target.substr(0, target.size() - extension.size()).c_str(), quality))
        return fail("cannot save " + target + " (the log says why)");
    return true;
}

bool AssetWriter::writePacked(Object& content)
{
    if (!wFile::isPackedName(target.c_str()))
        return fail(target + " is not a packed file name");
    // The file layer packs the content and saves it safely at close.
    wFile file(target.c_str(), true);
    if (!file.isOpen())
        return fail("cannot create " + target);
    content.serialize(&file);
    file.close();
    if (!file.wasSaved())
        return fail("the packed file was not saved: " + target);
    return true;
}
