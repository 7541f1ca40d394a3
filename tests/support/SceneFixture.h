#pragma once

#include "core/FileIO.h"
#include "core/Image.h"
#include "core/IniFile.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/TempDirectory.h"

#include <cstdint>
#include <string>

// A headless renderer plus a texture manager of the test's own, installed as the program's,
// reading JPEG files that the test writes into a fresh directory. Debug lines and message
// boxes are captured.
class SceneFixture : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        savedBase = baseDirectory;
        baseDirectory = dir.path().c_str();
        config("texturePath \"\"");
        previous = RM_Texture::setGlobal(&textures);
        textures.setContext(renderer);
    }

    void TearDown() override
    {
        // The textures go before the device does.
        textures.clear();
        RM_Texture::setGlobal(previous);
        demoConfig.clear();
        baseDirectory = savedBase;
        RenderFixture::TearDown();
    }

    static void config(const std::string& text)
    {
        demoConfig.clear();
        demoConfig.parseText(text.data(), int(text.size()));
    }

    // A JPEG of one colour in the texture folder (name without extension).
    void writeJpeg(const std::string& name, int w, int h, std::uint32_t color)
    {
        Image image;
        image.allocate(w, h);
        image.fill(color);
        image.saveJPG((dir.path() + name).c_str(), 95);
    }

    // Screen pixel of a world x or y under the orthographic camera of the fixture.
    int screenX(float worldX) const { return int((worldX * 2.003f + 1.0f) * 0.5f * float(width)); }
    int screenY(float worldY) const { return int((1.0f - worldY * 2.003f) * 0.5f * float(height)); }

    void startFrame(std::uint32_t clear = 0xFF000000u)
    {
        renderer->beginScene();
        orthoCamera();
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER,
                        Color(float((clear >> 16) & 255) / 255.0f, float((clear >> 8) & 255) / 255.0f,
                              float(clear & 255) / 255.0f, float(clear >> 24) / 255.0f),
                        0, 1.0f);
    }

    std::vector<std::uint32_t> endFrame()
    {
        renderer->endScene();
        return readBack();
    }

    TempDirectory dir;
    DebugCapture capture;
    RM_Texture textures;
    RM_Texture* previous = nullptr;
    String savedBase;
};
