#pragma once

#include "core/Frustum.h"
#include "core/Matrix.h"
#include "tests/support/EffectFixture.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Effect tests of the cube-mapped meshes: cube maps of six known colours written as face
// files, a perspective camera, and a count of which face colours a picture shows.
class CubeMapEffectFixture : public EffectFixture {
protected:
    using Faces = std::array<std::uint32_t, 6>;

    // Saturated and at most 160 per channel, so that an additive copy of 64 stays unclipped.
    static Faces faceColors()
    {
        return {0xFFA00000u, 0xFF00A000u, 0xFF0000A0u, 0xFFA0A000u, 0xFF00A0A0u, 0xFFA000A0u};
    }

    // The six face files of a cube map named as the texture manager asks for them.
    void writeCube(const std::string& name, const Faces& colors)
    {
        static const char* const suffixes[6] = {"_LF", "_RT", "_TP", "_BM", "_FR", "_BA"};
        for (int i = 0; i < 6; ++i)
            writeJpeg(name + suffixes[i], 16, 16, colors[size_t(i)]);
    }
    void writeCube(const std::string& name, std::uint32_t color)
    {
        writeCube(name, Faces{color, color, color, color, color, color});
    }

    // A scene with a camera at `eye` looking at `target` (90 degrees across the width).
    void startPerspectiveFrame(const Vector& eye, const Vector& target, float nearZ, float farZ)
    {
        startFrame();
        Frustum f(-nearZ, -nearZ * 0.75f, nearZ, nearZ * 0.75f, nearZ, farZ, false);
        f.setUseAspect(false);
        renderer->setFrustum(f);
        Matrix camera;
        camera.lookAt(eye, target, Vector(0.0f, 1.0f, 0.0f));
        renderer->setViewTransform(camera);
    }

    static bool isBackground(std::uint32_t argb, int level = 16)
    {
        return int((argb >> 16) & 255) <= level && int((argb >> 8) & 255) <= level && int(argb & 255) <= level;
    }
    static bool near(std::uint32_t a, std::uint32_t b, int tolerance)
    {
        for (int shift : {16, 8, 0})
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance)
                return false;
        return true;
    }

    struct FaceCount {
        int drawn = 0;             // pixels that are not background
        int matched = 0;           // of those, pixels near one of the face colours
        std::array<int, 6> perFace{};
        int facesSeen(int atLeast) const
        {
            int n = 0;
            for (int c : perFace)
                n += c >= atLeast;
            return n;
        }
    };
    static FaceCount countFaces(const std::vector<std::uint32_t>& picture, const Faces& colors, int tolerance = 12)
    {
        FaceCount count;
        for (std::uint32_t p : picture) {
            if (isBackground(p))
                continue;
            ++count.drawn;
            for (size_t i = 0; i < colors.size(); ++i)
                if (near(p, colors[i], tolerance)) {
                    ++count.matched;
                    ++count.perFace[i];
                    break;
                }
        }
        return count;
    }
};
