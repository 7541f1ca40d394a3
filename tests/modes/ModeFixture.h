#pragma once

#include "core/FileIO.h"
#include "core/Frustum.h"
#include "core/IniFile.h"
#include "platform/win/MessageQueue.h"
#include "render/MainPart.h"
#include "render/RenderPass.h"
#include "scene/RM_Object.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/PixelRegion.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/RendererSpy.h"
#include "tests/support/TempDirectory.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The scene viewer's and the presentation's yellow fog, as the frame reads it back.
constexpr double kFogR = 187.4, kFogG = 168.6, kFogB = 23.7;

// The modes run on the data set the build wrote, with the bundled configuration (keys given
// by a test come first and win), a 160 x 120 headless frame, texture and scene managers of
// the test's own, a spy on the renderer and captured debug output. The scene cache is never
// written. The mode under test is held in `mode` and goes before the renderer.
class ModeFixture : public RenderFixture {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override
    {
        RenderFixture::SetUp();
        const FrameSize size = frameSize();
        ASSERT_TRUE(createRenderer(size.width, size.height, withStencil()));
        savedBase = baseDirectory;
        baseDirectory = DATAGEN_TREE;
        configure("");
        previousTextures = RM_Texture::setGlobal(&textures);
        textures.setContext(renderer);
        previousObjects = RM_Object::setGlobal(&objects);
        objects.setRenderer(renderer);
        spy = std::make_unique<RendererSpy>(renderer);
        applicationCamera();
    }

    void TearDown() override
    {
        mode.reset();
        spy.reset();
        textures.clear();
        RM_Texture::setGlobal(previousTextures);
        RM_Object::setGlobal(previousObjects);
        demoConfig.clear();
        baseDirectory = savedBase;
        platform::resetMessageQueue();
        RenderFixture::TearDown();
    }

    // A back buffer with stencil (for the stencil shadows).
    virtual bool withStencil() const { return false; }
    // The frame's size: kWidth x kHeight, which the helpers below take; a suite whose pictures
    // need the program's detail (lines a pixel wide, fine specks) asks for more and reads the
    // whole frame.
    struct FrameSize {
        int width, height;
    };
    virtual FrameSize frameSize() const { return {kWidth, kHeight}; }

    // The bundled configuration under the given keys (one "key value" a line).
    static void configure(const std::string& keys)
    {
        const std::string text = keys + "\ngenerateQVN false\nvrmlEveryTime true\n" + readWholeFile(DATAGEN_CONFIG);
        demoConfig.clear();
        demoConfig.parseText(text.c_str(), int(text.size()));
    }

    // The projection the application sets once a mode has loaded, and its default camera.
    void applicationCamera()
    {
        renderer->setFrustum(Frustum(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 5500.0f, false));
        Matrix camera;
        camera.setTranslation(0.0f, 0.0f, -5.0f);
        renderer->setViewTransform(camera);
        renderer->setObjectTransform(Matrix(), 0);
    }

    // The mode constructed, initialised and precached as the application does.
    template <typename T>
    T* start(bool glow = false)
    {
        mode.reset();
        T* part = new T(renderer);
        mode.reset(part);
        part->init();
        part->setGlow(glow);
        part->precache();
        applicationCamera();
        return part;
    }

    // One frame of the mode in a pass, on a back buffer cleared to `background` first; the
    // frame's triangle count starts at 0 as the application's frame does.
    std::vector<std::uint32_t> frame(int pass = PASS_FRAME, std::uint32_t background = 0xFF000000u)
    {
        Renderer::facesDrawn = 0;
        renderer->beginScene();
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER,
                        Color(float((background >> 16) & 255) / 255.0f, float((background >> 8) & 255) / 255.0f,
                              float(background & 255) / 255.0f, float(background >> 24) / 255.0f),
                        0, 1.0f);
        mode->render(nullptr, pass);
        renderer->endScene();
        return readBack();
    }

    // Keys that read scenes from the test's folder, which holds the data set's scenes (that
    // the effects load) and the one given.
    std::string sceneFolderWith(const std::string& name, const std::string& text)
    {
        const std::string built = std::string(DATAGEN_TREE) + "data/vrml/";
        for (const std::string& entry : folderEntries(built))
            dir.write(entry, readWholeFile(built + entry));
        dir.write(name + ".wrl", text);
        return "loadedObject \"" + name + "\"\nvrmlPath \"" + dir.path() + "\"\n";
    }

    // Below the overlay's lines (n lines of 0.03 of the height, and a little more).
    pixels::Rect belowOverlay(int lines) const
    {
        return pixels::Rect{0, int(kHeight * (0.03f * float(lines) + 0.02f)) + 1, kWidth, kHeight};
    }

    static int red(std::uint32_t p) { return int((p >> 16) & 255); }
    static int green(std::uint32_t p) { return int((p >> 8) & 255); }
    static int blue(std::uint32_t p) { return int(p & 255); }

    // Pixels of the rectangle that differ by more than `tolerance` in any channel.
    static int differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                         const pixels::Rect& rect, int tolerance = 8)
    {
        int count = 0;
        for (int y = rect.y0; y < rect.y1; ++y)
            for (int x = rect.x0; x < rect.x1; ++x) {
                const std::uint32_t p = a[size_t(y * kWidth + x)], q = b[size_t(y * kWidth + x)];
                if (std::abs(red(p) - red(q)) > tolerance || std::abs(green(p) - green(q)) > tolerance ||
                    std::abs(blue(p) - blue(q)) > tolerance)
                    ++count;
            }
        return count;
    }

    DebugCapture capture;
    RM_Texture textures;
    RM_Texture* previousTextures = nullptr;
    RM_Object objects;
    RM_Object* previousObjects = nullptr;
    std::unique_ptr<RendererSpy> spy;
    std::unique_ptr<MainPart> mode;
    TempDirectory dir;
    String savedBase;
};

// Debug aid: writes a read-back picture as a binary PPM.
inline void dumpPicture(const std::vector<std::uint32_t>& p, int w, int h, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    std::fprintf(f, "P6 %d %d 255\n", w, h);
    for (std::uint32_t v : p) {
        unsigned char c[3] = {(unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v};
        std::fwrite(c, 1, 3, f);
    }
    std::fclose(f);
}
