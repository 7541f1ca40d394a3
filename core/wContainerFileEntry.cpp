/*
 * Holds one container file's name and its owned bytes, deep-copied on copy and assignment. The
 * bytes come from disk through loadFile when a container is saved, or from a wFile record through
 * import when one is loaded.
 */
#include "core/wContainerFileEntry.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/wFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

wContainerFileEntry::wContainerFileEntry() : name(" -empty-") {}

wContainerFileEntry::wContainerFileEntry(const wContainerFileEntry& other) : Object(other), name(other.name)
{
    // Example: copying an entry of size 0 with a one-byte block gives another one-byte block, so
    // hasData stays true; a copy of an entry without data has none.
    setData(other.data, other.size);
}

wContainerFileEntry& wContainerFileEntry::operator=(const wContainerFileEntry& other)
{
    // setData frees data before copying, so assigning an entry to itself would read freed bytes.
    if (this != &other) {
        name = other.name;
        setData(other.data, other.size);
    }
    return *this;
}

wContainerFileEntry::~wContainerFileEntry()
{
    delete[] data;
}

void wContainerFileEntry::setData(const void* bytes, unsigned count)
{
    delete[] data;
    data = nullptr;
    size = 0;
    if (!bytes)
        return;
    // An empty file still has a (zero-length) block, so it counts as loaded.
    data = new unsigned char[count > 0 ? count : 1];
    size = count;
    if (count > 0)
        std::memcpy(data, bytes, count);
}

void wContainerFileEntry::serialize(wFile* file)
{
    name.serialize(file);
    std::uint32_t count = size;
    file->write(&count, 4);
    if (size > 0)
        file->write(data, size);
}

void wContainerFileEntry::import(wFile* file)
{
    name.import(file);
    std::uint32_t count = 0;
    file->read(&count, 4);
    // The old bytes go before the damage check, so an entry whose size could not be read has no
    // data.
    delete[] data;
    data = nullptr;
    size = 0;
    if (file->isDamaged())
        return;
    // Example: a size of 1000 with 200 bytes left marks the file damaged instead of allocating.
    if (count > file->bytesLeft()) {
        file->markDamaged("wContainerFileEntry::import");
        return;
    }
    data = new unsigned char[count > 0 ? count : 1];
    size = count;
    if (count > 0)
        file->read(data, count);
}

void wContainerFileEntry::loadFile()
{
    if (name == "-empty-") {
        debugOutput("wContainerFileEntry::loadFile - tried to load empty file");
        return;
    }
    String source = isAbsolutePath(name.getCString()) ? name : baseDirectory + name;
    std::FILE* file = openFileStream(source, "rb");
    if (!file) {
        debugOutput("wContainerFileEntry::loadFile - file not found");
        return;
    }
    std::fseek(file, 0, SEEK_END);
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (length < 0)
        length = 0;
    delete[] data;
    data = new unsigned char[length > 0 ? length : 1];
    size = static_cast<unsigned>(length);
    if (length > 0)
        size = static_cast<unsigned>(std::fread(data, 1, static_cast<std::size_t>(length), file));
    std::fclose(file);
}
