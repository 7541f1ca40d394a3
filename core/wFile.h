#pragma once

#include "core/Compression.h"
#include "core/FileIO.h"
#include "core/Object.h"
#include "core/SafeFile.h"
#include "core/String.h"

#include <cstdint>
#include <cstdio>

// The one file class for data files. Files come from disk or from the container; files
// whose extension is exactly "qvn", "dmo" or "pkd" are packed (one zlib stream on disk)
// and handled whole in memory. Opening never fails loudly: a missing file stays closed and
// the first read is the fatal error.
class wFile : public Object {
public:
    wFile();
    wFile(const String& name, bool write);
    ~wFile() override;
    wFile(const wFile&) = delete;
    wFile& operator=(const wFile&) = delete;

    // A packed file whose content unpacks past MAX_DECOMPRESSED_FILE stays closed and is
    // fatal, naming the file; with tooLargeIsCallers the caller reports it (isTooLarge), as it
    // reports other damage. Writing, a packed file that grows past the limit is fatal, naming
    // the file; with tooLargeIsCallers it is only not saved: close leaves the file on disk as
    // it was, and isTooLarge and getPosition (every byte written, kept or not) say why.
    void open(const String& name, bool write, bool tooLargeIsCallers = false);
    // Never copies past the content: a short read copies what exists, zero-fills the rest
    // and marks the file damaged. A read from a file that is not open for reading
    // zero-fills the destination and is fatal.
    void read(void* destination, unsigned count);
    void write(const void* source, unsigned count);
    unsigned size();
    void close();

    // What a reader may still take; readers check counts read from the file against it.
    unsigned bytesLeft();
    // A reader found a count or size that cannot be right; reported once per open.
    void markDamaged(const char* where);
    bool isDamaged() const { return damaged; }
    // The last packed file opened unpacks, or was written, past MAX_DECOMPRESSED_FILE.
    bool isTooLarge() const { return tooLarge; }
    // The most a packed file written from now on may hold (MAX_DECOMPRESSED_FILE unless a test
    // lowers it, to reach the limit with small content; never above it). Returns the previous.
    static unsigned setPackedWriteLimit(unsigned limit);
    static unsigned getPackedWriteLimit();

    // Whether the last file opened here for writing is on disk whole (set by close).
    bool wasSaved() const { return saved; }
    // Why it is not, as the save's log line says ("creating the temporary file failed:
    // Permission denied"); empty while nothing failed.
    const String& getSaveFailure() const { return saving.getFailure(); }

    bool isOpen() const { return opened; }
    bool isWriting() const { return writing; }
    bool isMemoryMode() const { return memoryMode; }
    unsigned getPosition() const { return position; }
    const String& getName() const { return fileName; }

    // Exact, case-sensitive: "qvn", "dmo", "pkd" (a name without '.' is its own extension).
    static bool isPackedName(const String& name);

private:
    bool openPacked(const String& name, bool tooLargeIsCallers);
    bool inflateBuffer(const String& name, bool tooLargeIsCallers);
    void writePacked();
    // The stream being read, or the temporary file being written.
    std::FILE* diskStream();

    // The content of a memory-mode file. Not an Array: growing it must not zero bytes that
    // are overwritten at once (whole files pass through here).
    struct Block {
        unsigned char* data = nullptr;
        unsigned size = 0;
        unsigned capacity = 0;
        ~Block() { clear(); }
        void clear();
        // Keeps the first bytes; new bytes are undefined.
        void resize(unsigned n);
        void assign(const void* bytes, unsigned n);
    };

    // Disk-mode reading only; writes go through saving.
    std::FILE* stream = nullptr;
    bool opened = false;
    bool writing = false;
    Block buffer;
    bool memoryMode = false;
    unsigned position = 0;
    bool damaged = false;
    bool tooLarge = false;
    // A packed file being written that grows past the limit ends the run unless the caller
    // reports it.
    bool tooLargeIsCallers = false;
    // A packed file that grew past the limit is not written at close.
    bool failed = false;
    bool saved = false;
    // A write to a file that did not open for writing was logged: once per open, since a
    // writer goes on writing (a scene cache is thousands of writes).
    bool writeRefused = false;
    String fileName;
    // Every file opened for writing is saved through here: the target changes only when
    // the whole new content is on disk.
    SafeFile saving;
};
