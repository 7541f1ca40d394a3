/*
 * Gives each test a headless Application run in its own process. setUpProgram resets the
 * program-wide state and installs a new graphics adapter as the renderer's global, configure
 * builds the configuration, and start creates the application and its window. run then drives the
 * main loop while the push helpers feed it SDL input. finish deletes the application but keeps the
 * configuration, and tearDownProgram undoes everything setUpProgram did; decodeJpeg and colorNear
 * read back and compare written frames.
 */
#include "tests/support/AppHarness.h"

#include "app/DemoClock.h"
#include "app/ProgramState.h"
#include "app/SoundSystem.h"
#include "core/IniFile.h"
#include "platform/gfx/Gfx.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "render/Renderer.h"
#include "tests/support/SdlInput.h"

#include <SDL.h>

#include <cstdio>

#include <jpeglib.h>

// Appended after the test's own text by configure, so every run has these keys even when the test
// gives none.
const char* const AppHarness::baseConfig = "mode 1\n"
                                           "renderOut false\n"
                                           "frameRate 25\n"
                                           "renderOutX 32\n"
                                           "renderOutY 24\n"
                                           "jpegQuality 95\n"
                                           "demoFileName \"none\"\n"
                                           "musicFileName \"none\"\n"
                                           "stencilShadows false\n"
                                           "noRender false\n";

bool AppHarness::setUpProgram()
{
    platform::resetMessageQueue();
    programState = ProgramState();
    resetTime();
    soundSystem.setUseDevice(false);
    soundSystem.selectDriver(0);
    // The adapter made here becomes the renderer's global and is released by tearDownProgram; when
    // it cannot be made, false is returned and the global is left as it was.
    platform::Gfx* gfx = platform::Gfx::create();
    if (!gfx)
        return false;
    Renderer::setGlobalDirect3D(gfx);
    return true;
}

void AppHarness::tearDownProgram()
{
    // The application goes before the adapter, and the renderer's global is cleared before release
    // so it never points at a released adapter.
    delete app;
    app = nullptr;
    programState.application = nullptr;
    if (platform::Gfx* gfx = Renderer::getGlobalDirect3D()) {
        Renderer::setGlobalDirect3D(nullptr);
        gfx->release();
    }
    soundSystem.shutdown();
    demoConfig.clear();
    resetTime();
    platform::resetMessageQueue();
}

void AppHarness::configure(const std::string& text)
{
    demoConfig.clear();
    // The line break keeps a text without a trailing one from running into the first base key:
    // configure("mode 3") parses mode 3, a line break, then mode 1 and the rest.
    const std::string all = text + "\n" + baseConfig;
    demoConfig.parseText(all.c_str(), int(all.size()));
}

void AppHarness::start(int width, int height, bool fullScreen)
{
    if (demoConfig.getEntryCount() == 0)
        configure("");
    app = new Application(renderOutTuning);
    programState.application = app;
    WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.fullScreen = fullScreen;
    settings.stencil = stencil;
    settings.glow = glow;
    settings.title = "test";
    settings.backBufferFormat.set32Bit(false);
    app->createWindow(settings);
}

int AppHarness::run(int passes)
{
    int done = 0;
    // Each pass handles pending messages, then one idle step; the count falls short of passes when
    // the application stops or sets quit, so run(10) with quit set in the third pass returns 3.
    while (done < passes && app->isRunning() && !programState.quit) {
        app->processMessages();
        app->idle();
        ++done;
    }
    return done;
}

void AppHarness::pushKey(int sdlKey, int scancode, bool down)
{
    ASSERT_TRUE(sdlInput::key(sdlInput::windowId(app->getWindow()), sdlKey, SDL_Scancode(scancode), down));
}

void AppHarness::pushMouseMotion(int x, int y)
{
    ASSERT_TRUE(sdlInput::motion(sdlInput::windowId(app->getWindow()), x, y));
}

void AppHarness::pushMouseButton(int button, bool down, int x, int y)
{
    ASSERT_TRUE(sdlInput::button(sdlInput::windowId(app->getWindow()), Uint8(button), down, x, y));
}

std::vector<std::uint32_t> decodeJpeg(const std::string& path, int& width, int& height)
{
    std::vector<std::uint32_t> pixels;
    width = height = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return pixels;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // RGB output makes every scanline width * 3 bytes, which row is sized for; each pixel gets
    // alpha 0xFF, so bytes 0x12, 0x34, 0x56 become 0xFF123456, and an unreadable file gives an
    // empty vector and 0 x 0.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    while (info.output_scanline < info.output_height) {
        unsigned char* rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < width; ++x)
            pixels.push_back(0xFF000000u | (std::uint32_t(row[x * 3]) << 16) | (std::uint32_t(row[x * 3 + 1]) << 8) |
                             row[x * 3 + 2]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return pixels;
}

::testing::AssertionResult colorNear(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
    // Shifts 0, 8 and 16 take blue, green and red; alpha is never compared, so 0xFF102030 is near
    // 0x00122030 with tolerance 2, red differing by exactly 2.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = int((actual >> shift) & 0xFF);
        const int e = int((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "%08X is not within %d of %08X", actual, tolerance, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

void AppHarness::finish()
{
    // Unlike tearDownProgram, the configuration is kept for the next start, and the adapter stays
    // unless the renderer has dropped it.
    delete app;
    app = nullptr;
    programState.application = nullptr;
    soundSystem.shutdown();
    resetTime();
    platform::resetMessageQueue();
    platform::unregisterClass("MyWindow");
    // The Renderer let the adapter object go with it.
    if (!Renderer::getGlobalDirect3D())
        Renderer::setGlobalDirect3D(platform::Gfx::create());
}
