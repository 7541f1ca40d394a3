/*
 * Codes whole buffers through zlib. compressMemory deflates one buffer in a single Z_FINISH call,
 * and uncompressMemory inflates one zlib or gzip stream the same way, with isGzipStream telling
 * the two wrappings apart by their first two bytes. In both coders, length is the destination's
 * capacity on entry and the produced size on exit. compressionScratch hands out one shared buffer
 * of the largest decompressed size for callers to code packed files through.
 */
#include "core/Compression.h"

#include "core/Debug.h"

#include <memory>
#include <zlib.h>

unsigned char* compressionScratch()
{
    // Allocated on first use so programs that never touch a packed file do not pay for it.
    static std::unique_ptr<unsigned char[]> scratch(new unsigned char[MAX_DECOMPRESSED_FILE]);
    return scratch.get();
}

bool compressMemory(const void* source, unsigned sourceLength, void* destination, unsigned& length)
{
    z_stream stream{};
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    stream.avail_in = sourceLength;
    stream.next_out = static_cast<Bytef*>(destination);
    stream.avail_out = length;
    if (deflateInit(&stream, 9) != Z_OK) {
        fatalError("compressMemory - deflate should report Z_STREAM_END");
        return false;
    }
    // One Z_FINISH call must take all input and close the stream; with too little output room it
    // stops short of Z_STREAM_END.
    int result = deflate(&stream, Z_FINISH);
    length = static_cast<unsigned>(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        fatalError("compressMemory - deflate should report Z_STREAM_END");
        return false;
    }
    return true;
}

bool isGzipStream(const void* bytes, unsigned length)
{
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    return length >= 2 && b[0] == 0x1F && b[1] == 0x8B;
}

bool uncompressMemory(const void* source, unsigned sourceLength, void* destination, unsigned& length, bool* tooLarge,
                      bool gzip)
{
    if (tooLarge)
        *tooLarge = false;
    z_stream stream{};
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    stream.avail_in = sourceLength;
    stream.next_out = static_cast<Bytef*>(destination);
    stream.avail_out = length;
    // 16 above the window bits: gzip's wrapping.
    if (inflateInit2(&stream, gzip ? MAX_WBITS + 16 : MAX_WBITS) != Z_OK) {
        debugOutput("uncompressMemory - inflateInit failed");
        length = 0;
        return false;
    }
    int result = inflate(&stream, Z_FINISH);
    // An output filled to its capacity without reaching the end is treated as content too large
    // rather than as damage.
    bool full = stream.avail_out == 0;
    length = static_cast<unsigned>(stream.total_out);
    inflateEnd(&stream);
    if (result == Z_STREAM_END)
        return true;
    // Whatever was decoded before the damage is not content.
    length = 0;
    if (full) {
        debugOutput("uncompressMemory - outputSize > MAX_DECOMPRESSED_FILE");
        if (tooLarge)
            *tooLarge = true;
    } else {
        debugOutput("uncompressMemory - damaged or truncated stream");
    }
    return false;
}
