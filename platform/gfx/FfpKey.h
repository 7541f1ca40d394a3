#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

// Everything the generated fixed-function program depends on, packed small so that a draw
// finds its program with one hash lookup (and none when nothing changed).
struct FfpKey {
    enum : uint32_t {
        Lighting = 1u << 0,
        FogShift = 1, // 2 bits: 0 none, 1 exp, 2 exp2, 3 linear
        RangeFog = 1u << 3,
        SpecularAdd = 1u << 4,
        Flat = 1u << 5,
        AlphaFuncShift = 6, // 4 bits: 0 off, else the comparison
        ClipShift = 10,     // 6 bits
        PixelShader = 1u << 16,
        LightCountShift = 17, // 4 bits
        DepthRemap = 1u << 21,
        TableFog = 1u << 22, // the fog mode is evaluated per pixel
    };
    enum : uint32_t { TexNone = 0, Tex2D = 1, TexCube = 2, TexDepth = 3 };

    struct Stage {
        uint8_t colorOp, colorArg1, colorArg2, alphaOp; // arguments with their modifier bits
        uint8_t alphaArg1, alphaArg2, texKind, tciMode;
        uint8_t tciIndex, count, projected, pad;
    };

    uint32_t fvf = 0;
    uint32_t flags = 0;
    uint32_t lightTypes = 0; // 2 bits per light
    uint32_t stageCount = 0;
    Stage stages[8] = {};

    uint32_t fog() const { return (flags >> FogShift) & 3u; }
    uint32_t alphaFunc() const { return (flags >> AlphaFuncShift) & 15u; }
    uint32_t clipMask() const { return (flags >> ClipShift) & 63u; }
    uint32_t lightCount() const { return (flags >> LightCountShift) & 15u; }
    uint32_t lightType(uint32_t i) const { return (lightTypes >> (i * 2)) & 3u; }

    bool operator==(const FfpKey& o) const { return std::memcmp(this, &o, sizeof(FfpKey)) == 0; }
    bool operator!=(const FfpKey& o) const { return !(*this == o); }
};

struct FfpKeyHash {
    size_t operator()(const FfpKey& k) const
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&k);
        uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i < sizeof(FfpKey); ++i)
            h = (h ^ p[i]) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

} // namespace platform
