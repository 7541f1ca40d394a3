#include "app/MusicCheck.h"
#include "platform/audio/MusicStream.h"
#include "platform/audio/OggDecoder.h"

#include <cstddef>
#include <cstdint>

// Music bytes of any shape: the decoder opens or refuses them, and reading, seeking and
// reading again never leave the block or the output chunk; the music stream (converted when
// the stream states another rate or one channel) and the check read them the same way.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MusicCheck::of(data, size);
    platform::OggDecoder decoder;
    if (!decoder.open(data, size))
        return 0;
    unsigned char chunk[4096];
    for (int i = 0; i < 64 && decoder.read(chunk, sizeof chunk) > 0; ++i) {
    }
    if (decoder.seek(size % 4096))
        decoder.read(chunk, sizeof chunk);
    platform::MusicStream stream;
    if (!stream.open(data, size))
        return 0;
    for (int i = 0; i < 64 && stream.read(chunk, sizeof chunk) > 0; ++i) {
    }
    if (stream.seek(size % 4096))
        stream.read(chunk, sizeof chunk);
    return 0;
}
