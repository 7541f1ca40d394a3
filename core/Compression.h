#pragma once

// Whole-buffer zlib coding of packed files and the container.

// The largest content of a packed file, compressed or not.
constexpr unsigned MAX_DECOMPRESSED_FILE = 0x1400000;

// Deflates at level 9. length: capacity of destination in, compressed size out.
// A stream that does not end within the capacity is fatal; returns false then.
bool compressMemory(const void* source, unsigned sourceLength, void* destination, unsigned& length);

// Inflates one zlib stream. length: capacity of destination in, inflated size out.
// Only a stream that reaches its end counts: a damaged or truncated one gives false with a
// debug line, and so does one whose output fills the capacity without an end, with tooLarge
// set: the caller, who knows the file, reports it.
// gzip: the stream has gzip's header and trailer (a .gz file) instead of zlib's.
bool uncompressMemory(const void* source, unsigned sourceLength, void* destination, unsigned& length,
                      bool* tooLarge = nullptr, bool gzip = false);

// Whether bytes start as a gzip stream does.
bool isGzipStream(const void* bytes, unsigned length);

// The one scratch block of MAX_DECOMPRESSED_FILE bytes that packed files are coded through.
unsigned char* compressionScratch();
