// Fuzzes the JPEG loader through wFile and the libjpeg source manager: any bytes as a
// texture file, decoded into an Image, then scaled and halved like the texture manager does.
#include "core/FileIO.h"
#include "core/Image.h"
#include "core/IniFile.h"
#include "tests/fuzz/FuzzSetup.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = false;
    fuzzBeginInput();
    if (!ready) {
        ready = true;
        baseDirectory = fuzzScratchDirectory().c_str();
        const char config[] = "texturePath \"\"";
        demoConfig.parseText(config, sizeof(config) - 1);
        // Keeps each run quick; the limit itself is what is being exercised.
        Image::setPixelLimit(1024 * 1024);
    }
    fuzzWriteInput("t.jpg", data, size);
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
