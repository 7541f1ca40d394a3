#pragma once

#include "core/String.h"

// What a file's first bytes say it is, in words for a message about a file given where text
// was wanted: "a JPEG picture", "UTF-16 text", "binary data". Empty for text the engine's
// readers take (ASCII or UTF-8, a UTF-8 byte-order mark allowed).
class FileKind {
public:
    static String of(const char* bytes, int size);

    // Two kinds that name no more than that the bytes are not text: a reader that knows the
    // format better says more (the music decoder of an Ogg stream that holds no Vorbis).
    static constexpr const char* kBinaryData = "binary data";
    static constexpr const char* kOggSound = "an Ogg sound";
};
