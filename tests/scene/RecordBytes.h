#pragma once

#include "core/Object.h"
#include "core/wFile.h"
#include "tests/support/TempDirectory.h"

#include <cstdint>
#include <string>

// Little-endian record bytes written by hand.
struct RecordBytes {
    std::string data;
    RecordBytes& i32(std::int32_t v) { return raw(&v, 4); }
    RecordBytes& f32(float v) { return raw(&v, 4); }
    RecordBytes& flag(bool v) { return raw(v ? "\1" : "\0", 1); }
    RecordBytes& str(const std::string& s)
    {
        i32(std::int32_t(s.size()));
        data += s;
        data += '\0';
        return *this;
    }
    RecordBytes& vec(float x, float y, float z) { return f32(x).f32(y).f32(z); }
    RecordBytes& quat(float x, float y, float z, float w) { return f32(x).f32(y).f32(z).f32(w); }
    RecordBytes& color(float r, float g, float b, float a) { return f32(r).f32(g).f32(b).f32(a); }
    RecordBytes& identity()
    {
        for (int i = 0; i < 16; ++i)
            f32(i % 5 == 0 ? 1.0f : 0.0f);
        return *this;
    }
    RecordBytes& raw(const void* p, std::size_t n)
    {
        data.append(static_cast<const char*>(p), n);
        return *this;
    }
};

// An object's record as bytes, and bytes read into an object, through files in dir.
inline std::string recordOf(Object& object, const TempDirectory& dir)
{
    const std::string path = dir.path() + "record.bin";
    {
        wFile out(path.c_str(), true);
        object.serialize(&out);
    }
    return readWholeFile(path);
}

// True when the bytes were read without damage and all of them were used.
inline bool readRecord(Object& object, const std::string& bytes, const TempDirectory& dir)
{
    dir.write("in.bin", bytes);
    wFile in((dir.path() + "in.bin").c_str(), false);
    object.import(&in);
    return !in.isDamaged() && in.bytesLeft() == 0;
}
