/*
 * Implements wFile's two modes. Disk mode reads through a FILE stream; memory mode keeps the whole
 * content in buffer, used for packed names, inflated at open or compressed and saved at close, and
 * for plain files served from demoContainer. Each read open is recorded for container generation,
 * and a file missing on disk falls back to a container entry when useContainer is set. Every write
 * goes through saving, and position counts bytes moved either way.
 */
#include "core/wFile.h"

#include "core/Debug.h"
#include "core/wContainer.h"

#include <cstring>

namespace {

unsigned packedWriteLimit = MAX_DECOMPRESSED_FILE;

} // namespace

unsigned wFile::setPackedWriteLimit(unsigned limit)
{
    const unsigned previous = packedWriteLimit;
    // Example: a limit of 100 sets 100; anything above MAX_DECOMPRESSED_FILE sets
    // MAX_DECOMPRESSED_FILE.
    packedWriteLimit = limit < MAX_DECOMPRESSED_FILE ? limit : MAX_DECOMPRESSED_FILE;
    return previous;
}

unsigned wFile::getPackedWriteLimit()
{
    return packedWriteLimit;
}

void wFile::Block::clear()
{
    delete[] data;
    data = nullptr;
    size = 0;
    capacity = 0;
}

void wFile::Block::resize(unsigned n)
{
    if (n > capacity) {
        // Example: capacity 0 and n 100 grow 64 to 128. Once the capacity is above 0x7FFFFFFF a
        // doubling would wrap, so n itself is taken.
        unsigned newCapacity = capacity > 0 ? capacity : 64;
        while (newCapacity < n)
            newCapacity = newCapacity > 0x7FFFFFFFu ? n : newCapacity * 2;
        unsigned char* grown = new unsigned char[newCapacity];
        if (size > 0)
            std::memcpy(grown, data, size);
        delete[] data;
        data = grown;
        capacity = newCapacity;
    }
    size = n;
}

void wFile::Block::assign(const void* bytes, unsigned n)
{
    clear();
    if (n == 0)
        return;
    data = new unsigned char[n];
    capacity = n;
    size = n;
    std::memcpy(data, bytes, n);
}

wFile::wFile() = default;

wFile::wFile(const String& name, bool write)
{
    open(name, write);
}

wFile::~wFile()
{
    // Closing commits a write in progress, so an object going out of scope still saves what was
    // written.
    if (opened)
        close();
    if (stream)
        std::fclose(stream);
}

bool wFile::isPackedName(const String& name)
{
    String extension = name.getExtension();
    return extension == "qvn" || extension == "dmo" || extension == "pkd";
}

void wFile::open(const String& name, bool write, bool tooLargeIsCallers)
{
    // Only reads are loading: a scene cache written on the first run would add a redraw, and
    // with it the redraw's random numbers, so every later random choice would depend on
    // which run found the caches written.
    if (!write)
        updateLoadingScreenOrEndAtAStop();
    // Reopening an open object closes it first, which commits a pending write.
    if (opened)
        close();
    fileName = name;
    damaged = false;
    tooLarge = false;
    this->tooLargeIsCallers = tooLargeIsCallers;
    failed = false;
    saved = false;
    writeRefused = false;
    position = 0;
    buffer.clear();
    // The mode follows the name alone; a plain file served from the container switches to memory
    // mode below.
    memoryMode = isPackedName(name);

    if (write) {
        // Plain files stream into the save's temporary file; packed files collect their
        // content in memory and are saved whole at close.
        if (saving.begin(resolveFilePath(name))) {
            opened = true;
            writing = true;
        }
        return;
    }

    addFileToContainer(name);
    if (memoryMode) {
        opened = openPacked(name, tooLargeIsCallers);
        return;
    }

    stream = openFileStream(name, "rb");
    const wContainerFileEntry* entry = demoContainer.findEntry(name);
    if (!entry)
        debugOutput(String("NotFoundContainerFile1") + name);
    if (stream) {
        opened = true;
        return;
    }
    if (!useContainer) {
        debugOutput("wFile::open - error not known1");
        return;
    }
    if (!entry) {
        debugOutput((String("wFile::open - fileNotFound:[") + name + "]" + " not in container too").getCString());
        return;
    }
    memoryMode = true;
    // The entry's bytes are copied into buffer, so reads never touch the container's own block.
    buffer.assign(entry->getData(), entry->getSize());
    opened = true;
    debugOutput((String("wFile::open - loaded file from container:[") + name + "]").getCString());
}

bool wFile::openPacked(const String& name, bool tooLargeIsCallers)
{
    std::FILE* file = openFileStream(name, "rb");
    const wContainerFileEntry* entry = demoContainer.findEntry(name);
    if (!entry)
        debugOutput(String("NotFoundContainerFile2") + name);
    if (file) {
        std::fseek(file, 0, SEEK_END);
        long length = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        // The size is checked before allocating, so a packed file larger on disk than
        // MAX_DECOMPRESSED_FILE is never read.
        if (length < 0 || length > long(MAX_DECOMPRESSED_FILE)) {
            std::fclose(file);
            debugOutput((String("wFile::open - packed file too large:[") + name + "]").getCString());
            return false;
        }
        buffer.resize(static_cast<unsigned>(length));
        std::size_t got = length > 0 ? std::fread(buffer.data, 1, static_cast<std::size_t>(length), file) : 0;
        std::fclose(file);
        if (got != static_cast<std::size_t>(length)) {
            buffer.clear();
            debugOutput((String("wFile::open - read error:[") + name + "]").getCString());
            return false;
        }
        return inflateBuffer(name, tooLargeIsCallers);
    }
    if (!useContainer) {
        debugOutput("wFile::open - error not known2");
        return false;
    }
    if (!entry) {
        debugOutput((String("wFile::open - packed fileNotFound:[") + name + "]" + " not in container too").getCString());
        return false;
    }
    buffer.assign(entry->getData(), entry->getSize());
    if (!inflateBuffer(name, tooLargeIsCallers))
        return false;
    debugOutput((String("wFile::open - loaded packed file from container:[") + name + "]").getCString());
    return true;
}

bool wFile::inflateBuffer(const String& name, bool tooLargeIsCallers)
{
    // length goes in as the scratch capacity and is then the inflated size; uncompressMemory also
    // sets tooLarge.
    unsigned char* scratch = compressionScratch();
    unsigned length = MAX_DECOMPRESSED_FILE;
    bool ok = uncompressMemory(buffer.data, buffer.size, scratch, length, &tooLarge);
    // The packed bytes are dropped before any check, so every failure leaves buffer empty.
    buffer.clear();
    if (tooLarge && !tooLargeIsCallers) {
        fatalError(String("wFile::open - packed file unpacks past MAX_DECOMPRESSED_FILE (20 MB):[") + name + "]");
        return false;
    }
    if (!ok) {
        // A damaged stream is not content: the file stays closed.
        debugOutput((String("wFile::open - damaged packed file:[") + name + "]").getCString());
        return false;
    }
    // The content is copied out of the scratch area, which writePacked uses again when
    // compressing.
    buffer.assign(scratch, length);
    return true;
}

void wFile::read(void* destination, unsigned count)
{
    if (!opened || writing) {
        // Counts read from a file that never opened read as 0.
        if (destination && count > 0)
            std::memset(destination, 0, count);
        fatalError("wFile::read - error");
        return;
    }
    if (count == 0)
        return;
    unsigned got = 0;
    if (memoryMode) {
        unsigned total = buffer.size;
        // Example: 10 bytes left and a read of 16 copy 10, zero the last 6, mark the file damaged
        // and advance position by 10.
        unsigned available = position < total ? total - position : 0;
        got = count < available ? count : available;
        if (got > 0)
            std::memcpy(destination, buffer.data + position, got);
    } else {
        got = static_cast<unsigned>(std::fread(destination, 1, count, stream));
    }
    if (got < count) {
        std::memset(static_cast<unsigned char*>(destination) + got, 0, count - got);
        markDamaged("wFile::read");
    }
    position += got;
}

void wFile::write(const void* source, unsigned count)
{
    if (!opened || !writing) {
        if (!writeRefused)
            debugOutput(String("wFile::write - error: [") + fileName + "] is not open for writing");
        writeRefused = true;
        return;
    }
    if (memoryMode) {
        unsigned old = buffer.size;
        // The sum is taken in 64 bits so a huge count cannot wrap past the limit. Example: limit
        // 100, 90 bytes held, a write of 20 fails the file; from then on each write is only
        // counted.
        if (failed || std::uint64_t(old) + count > packedWriteLimit) {
            if (!failed && !tooLargeIsCallers)
                fatalError(String("wFile::write - packed file larger than MAX_DECOMPRESSED_FILE:[") + fileName + "]");
            failed = true;
            tooLarge = true;
            // Counted on (up to the largest count), so that the caller can say how large the
            // content would be.
            position = std::uint64_t(position) + count > 0xFFFFFFFFu ? 0xFFFFFFFFu : position + count;
            return;
        }
        buffer.resize(old + count);
        if (count > 0)
            std::memcpy(buffer.data + old, source, count);
    } else if (count > 0) {
        saving.write(source, count);
    }
    position += count;
}

unsigned wFile::size()
{
    if (!opened) {
        fatalError("wFile::size - file not opened");
        return 0;
    }
    if (memoryMode)
        return buffer.size;
    // For a plain file being written this is the temporary file, so size gives what was written so
    // far; the stream position is restored afterwards.
    std::FILE* disk = diskStream();
    if (!disk)
        return 0;
    long here = std::ftell(disk);
    std::fseek(disk, 0, SEEK_END);
    long end = std::ftell(disk);
    std::fseek(disk, here, SEEK_SET);
    return end > 0 ? static_cast<unsigned>(end) : 0;
}

unsigned wFile::bytesLeft()
{
    if (!opened || writing)
        return 0;
    // Example: a 100-byte file read to position 60 leaves 40; a position past the end gives 0.
    unsigned total = size();
    return position < total ? total - position : 0;
}

void wFile::markDamaged(const char* where)
{
    // damaged is reset only by open, so one file logs at most one damage line.
    if (!damaged)
        debugOutput((String(where) + " - damaged file:[" + fileName + "]").getCString());
    damaged = true;
}

std::FILE* wFile::diskStream()
{
    return writing ? saving.stream() : stream;
}

void wFile::writePacked()
{
    if (failed) {
        saving.discard("its content is larger than MAX_DECOMPRESSED_FILE");
        return;
    }
    unsigned length = MAX_DECOMPRESSED_FILE;
    // length is the scratch capacity going in and the compressed size coming out; a failure
    // discards the save.
    if (!compressMemory(buffer.data, buffer.size, compressionScratch(), length)) {
        saving.discard("compressing its content failed");
        return;
    }
    saving.write(compressionScratch(), length);
    saved = saving.commit();
}

void wFile::close()
{
    if (memoryMode) {
        if (!opened) {
            debugOutput("wFile::close - file not opened packomat");
            return;
        }
        // A packed write is compressed and saved here, once, from everything written since open.
        if (writing)
            writePacked();
        buffer.clear();
        opened = false;
        writing = false;
        return;
    }
    if (!opened) {
        debugOutput("wFile::close - file not opened");
        return;
    }
    if (writing) {
        saved = saving.commit();
    } else {
        // Read streams are closed and cleared, so the destructor does not close them again.
        std::fclose(stream);
        stream = nullptr;
    }
    opened = false;
    writing = false;
}
