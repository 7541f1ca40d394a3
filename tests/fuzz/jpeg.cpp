// Fuzzes the JPEG loader through wFile and the libjpeg source manager: any bytes as a
// texture file, decoded into an Image, then scaled and halved like the texture manager does.
#include "core/FileIO.h"
#include "core/Image.h"
#include "core/IniFile.h"
#include "platform/os/DebugOutput.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::string scratchDirectory()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/fuzz-jpeg-XXXXXX";
        return std::string(::mkdtemp(pattern)) + "/";
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = false;
    if (!ready) {
        ready = true;
        platform::setDebugSink([](const char*) {});
        platform::setMessageBoxHook([](const char*, const char*, unsigned) { return platform::IDOK; });
        baseDirectory = scratchDirectory().c_str();
        const char config[] = "texturePath \"\"";
        demoConfig.parseText(config, sizeof(config) - 1);
        // Keeps each run quick; the limit itself is what is being exercised.
        Image::setPixelLimit(1024 * 1024);
    }
    platform::resetMessageQueue();
    std::string path = scratchDirectory() + "t.jpg";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Image image;
    image.loadJPG("t");
    if (!image.isEmpty()) {
        std::unique_ptr<Image> half(image.halfSize());
        Image scaled;
        scaled.allocate(37, 23);
        scaled.blitBilinear(image, -3, 2);
        scaled.blitScaled(image, 5, -4, 64, 9);
    }
    return 0;
}
