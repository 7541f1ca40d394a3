#pragma once

// Vocabulary of the graphics layer: results, formats, pools, flags, state names and values,
// and the plain structs passed to the adapter and the device. Our own names and numbers.
// Value enums are unscoped so that they travel as the 32-bit state values the device takes.
//
// The numbering is chosen so that the engine's small state values map simply:
//   comparison, blend factor, stencil operation, cull, shade, fill, stage operation and
//   address mode: engine value + 1;  blend operation, filter, stage argument, fog mode and the
//   colour-write bits: the same number;  texture-coordinate index: (generation << 16) | set;
//   texture-transform flags: count (value & 7) plus TtffProjected when value & 8.
//
// Sections: results; formats, pools and creation flags; vertex format bits (fvf::); render and
// stage state names; state values (comparison, blend, stencil, cull, fog, addressing, stage
// operations and arguments); transform slots, cube faces and capability bits; the plain
// structs (matrix, light, material, caps, present parameters, descriptions); format helpers.

#include <cstdint>

namespace platform {

enum class HResult : int32_t {
    Ok = 0,
    Fail = -1,
    DeviceLost = -2,
    DeviceNotReset = -3,
    InvalidCall = -4,
    NotAvailable = -5,
    OutOfMemory = -6,
};
inline bool failed(HResult r) { return r != HResult::Ok; }
inline bool succeeded(HResult r) { return r == HResult::Ok; }

enum class Format : uint32_t {
    Unknown = 0,
    R8G8B8,
    A8R8G8B8,
    X8R8G8B8,
    R5G6B5,
    X1R5G5B5,
    A1R5G5B5,
    V8U8,
    L6V5U5,
    V16U16,
    X8L8V8U8,
    D16,
    D32,
    D15S1,
    D24S8,
    D24X8,
    D24X4S4,
    Index16,
    Count
};

enum class DeviceType : uint32_t { Hal = 1 };
enum class ResourceType : uint32_t { Surface = 1, Texture = 3, CubeTexture = 5, VertexBuffer = 6, IndexBuffer = 7 };
enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2 };

enum : uint32_t {
    UsageRenderTarget = 0x1,
    UsageDepthStencil = 0x2,
    UsageSoftwareProcessing = 0x10,
    UsageDynamic = 0x200,
};

enum : uint32_t {
    LockReadOnly = 0x10,
    LockDiscard = 0x2000,
    LockNoOverwrite = 0x1000,
};

enum : uint32_t {
    CreateSoftwareVertexProcessing = 0x20,
    CreateHardwareVertexProcessing = 0x40,
    CreateMixedVertexProcessing = 0x80,
    CreatePureDevice = 0x10,
};

enum : uint32_t { ClearTarget = 1, ClearZBuffer = 2, ClearStencil = 4 };

enum : uint32_t { EnumNoWhqlLevel = 2 };

enum class SwapEffect : uint32_t { Discard = 1, Flip = 2, Copy = 3 };

// Flexible vertex format bits. Layout order in memory: position (or transformed position, or
// position + blend weights), normal, point size, diffuse, specular, texture coordinate sets.
namespace fvf {
constexpr uint32_t PositionMask = 0x00E;
constexpr uint32_t Xyz = 0x002;
constexpr uint32_t XyzRhw = 0x004;
constexpr uint32_t XyzB1 = 0x006;
constexpr uint32_t XyzB2 = 0x008;
constexpr uint32_t XyzB3 = 0x00A;
constexpr uint32_t XyzB4 = 0x00C;
constexpr uint32_t XyzB5 = 0x00E;
constexpr uint32_t Normal = 0x010;
constexpr uint32_t PSize = 0x020;
constexpr uint32_t Diffuse = 0x040;
constexpr uint32_t Specular = 0x080;
constexpr uint32_t TexCountMask = 0xF00;
constexpr uint32_t TexCountShift = 8;
constexpr uint32_t LastBetaUByte4 = 0x1000;
constexpr uint32_t tex(uint32_t count) { return count << TexCountShift; } // Tex0 .. Tex8
// Per-set sizes live in two bits per set from bit 16: 0 = 2 floats, 1 = 3, 2 = 4, 3 = 1.
constexpr uint32_t texCoordSize2(uint32_t set) { return 0u; }
constexpr uint32_t texCoordSize3(uint32_t set) { return 1u << (set * 2 + 16); }
constexpr uint32_t texCoordSize4(uint32_t set) { return 2u << (set * 2 + 16); }
constexpr uint32_t texCoordSize1(uint32_t set) { return 3u << (set * 2 + 16); }
// Floats in set `set` of a format.
constexpr uint32_t texCoordFloats(uint32_t fvfCode, uint32_t set)
{
    const uint32_t code = (fvfCode >> (set * 2 + 16)) & 3u;
    return code == 0 ? 2u : code == 1 ? 3u : code == 2 ? 4u : 1u;
}
} // namespace fvf

// Render states (the device meaning; the value is the number passed with it).
enum class RenderStateType : uint32_t {
    ZEnable,
    ZWriteEnable,
    ZFunc,
    ZBias,
    CullMode,
    Lighting,
    ShadeMode,
    FillMode,
    Ambient,
    AlphaTestEnable,
    SrcBlend,
    DestBlend,
    AlphaBlendEnable,
    BlendOp,
    VertexBlend,
    IndexedVertexBlendEnable,
    PointSpriteEnable,
    PointSize,
    PointScaleEnable,
    PointSizeMin,
    PointSizeMax,
    PointScaleA,
    PointScaleB,
    PointScaleC,
    TextureFactor,
    SpecularEnable,
    ClipPlaneEnable,
    NormalizeNormals,
    LocalViewer,
    StencilEnable,
    StencilFail,
    StencilZFail,
    StencilPass,
    StencilFunc,
    StencilRef,
    StencilMask,
    StencilWriteMask,
    FogEnable,
    FogColor,
    FogVertexMode,
    FogTableMode,
    RangeFogEnable,
    FogStart,
    FogEnd,
    FogDensity,
    AlphaFunc,
    AlphaRef,
    ColorWriteEnable,
    MultiSampleAntiAlias,
    DitherEnable,
    Count
};

enum class TextureStageStateType : uint32_t {
    AddressU,
    AddressV,
    AddressW,
    BorderColor,
    MagFilter,
    MinFilter,
    MipFilter,
    MipMapLodBias,
    TexCoordIndex,
    TextureTransformFlags,
    ColorOp,
    AlphaOp,
    ColorArg1,
    ColorArg2,
    AlphaArg1,
    AlphaArg2,
    BumpEnvMat00,
    BumpEnvMat01,
    BumpEnvMat10,
    BumpEnvMat11,
    BumpEnvLScale,
    BumpEnvLOffset,
    Count
};

// Comparison functions (ZFunc, StencilFunc, AlphaFunc).
enum : uint32_t { CmpNever = 1, CmpLess, CmpEqual, CmpLessEqual, CmpGreater, CmpNotEqual, CmpGreaterEqual, CmpAlways };

// Blend factors (SrcBlend, DestBlend).
enum : uint32_t {
    BlendZero = 1,
    BlendOne,
    BlendSrcColor,
    BlendInvSrcColor,
    BlendSrcAlpha,
    BlendInvSrcAlpha,
    BlendDestAlpha,
    BlendInvDestAlpha,
    BlendDestColor,
    BlendInvDestColor,
    BlendSrcAlphaSat,
    BlendBothSrcAlpha,
    BlendBothInvSrcAlpha,
};

enum : uint32_t { BlendOpAdd = 1, BlendOpSubtract, BlendOpRevSubtract, BlendOpMin, BlendOpMax };

// Stencil operations. Incr/Decr wrap; IncrSat/DecrSat clamp.
enum : uint32_t {
    StencilOpKeep = 1,
    StencilOpZero,
    StencilOpReplace,
    StencilOpIncrSat,
    StencilOpDecrSat,
    StencilOpInvert,
    StencilOpIncr,
    StencilOpDecr,
};

// Cull modes: the winding as seen on the screen (y down) that is removed.
enum : uint32_t { CullNone = 1, CullCw, CullCcw };
enum : uint32_t { ShadeFlat = 1, ShadeGouraud, ShadePhong };
enum : uint32_t { FillPoint = 1, FillWireframe, FillSolid };
enum : uint32_t { FogNone = 0, FogExp, FogExp2, FogLinear };
enum : uint32_t { ZBufferFalse = 0, ZBufferTrue = 1 };

enum : uint32_t { ColorWriteRed = 1, ColorWriteGreen = 2, ColorWriteBlue = 4, ColorWriteAlpha = 8 };

// Texture addressing and filtering.
enum : uint32_t { AddressWrap = 1, AddressMirror, AddressClamp, AddressBorder, AddressMirrorOnce };
enum : uint32_t { FilterNone = 0, FilterPoint, FilterLinear, FilterAnisotropic, FilterFlatCubic, FilterGaussianCubic };

// TexCoordIndex: coordinate set index in the low bits, generation mode above.
enum : uint32_t {
    TciPassThru = 0x00000,
    TciCameraSpaceNormal = 0x10000,
    TciCameraSpacePosition = 0x20000,
    TciCameraSpaceReflectionVector = 0x30000,
};

// TextureTransformFlags.
enum : uint32_t { TtffDisable = 0, TtffCount1, TtffCount2, TtffCount3, TtffCount4, TtffProjected = 0x100 };

// Stage operations.
enum : uint32_t {
    TopDisable = 1,
    TopSelectArg1,
    TopSelectArg2,
    TopModulate,
    TopModulate2x,
    TopModulate4x,
    TopAdd,
    TopAddSigned,
    TopAddSigned2x,
    TopSubtract,
    TopAddSmooth,
    TopBlendDiffuseAlpha,
    TopBlendTextureAlpha,
    TopBlendFactorAlpha,
    TopBlendTextureAlphaPm,
    TopBlendCurrentAlpha,
    TopPremodulate,
    TopModulateAlphaAddColor,
    TopModulateColorAddAlpha,
    TopModulateInvAlphaAddColor,
    TopModulateInvColorAddAlpha,
    TopBumpEnvMap,
    TopBumpEnvMapLuminance,
    TopDotProduct3,
    TopMultiplyAdd,
    TopLerp,
};

// Stage arguments: a source in the low bits, optionally with modifiers: the complement (1 - x)
// and the alpha replicated into every channel (both: 1 - alpha everywhere).
enum : uint32_t { TaCurrent = 0, TaDiffuse = 1, TaSpecular = 2, TaTexture = 3, TaTFactor = 4 };
enum : uint32_t { TaSelectMask = 0x7, TaComplement = 0x10, TaAlphaReplicate = 0x20 };

// Transform slots: view, projection, the 8 texture matrices and the 256 world matrices.
enum : uint32_t { TransformView = 2, TransformProjection = 3, TransformTexture0 = 16 };
constexpr uint32_t transformTexture(uint32_t stage) { return TransformTexture0 + stage; }
constexpr uint32_t transformWorld(uint32_t index) { return 256 + index; }

enum class PrimitiveType : uint32_t { PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6 };

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

// Cube faces in the engine's order: each axis negative first.
enum class CubeFace : uint32_t { NegativeX = 0, PositiveX, NegativeY, PositiveY, NegativeZ, PositiveZ };

// Capability bits.
enum : uint32_t {
    TexOpCapsDotProduct3 = 0x1,
    TexOpCapsBumpEnvMap = 0x2,
    TexOpCapsBumpEnvMapLuminance = 0x4,
};
enum : uint32_t {
    RasterCapsFogVertex = 0x1,
    RasterCapsFogTable = 0x2,
    RasterCapsFogRange = 0x4,
};

// Row-vector matrix: a point p becomes p x m; translation in the fourth row.
struct Matrix {
    float m[4][4];
    static Matrix identity()
    {
        Matrix r{};
        r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
        return r;
    }
};

struct ColorValue {
    float r, g, b, a;
};

struct Vector3 {
    float x, y, z;
};

struct Rect {
    int32_t left, top, right, bottom;
};

struct Point {
    int32_t x, y;
};

struct Viewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

struct Light {
    LightType type;
    ColorValue diffuse, specular, ambient;
    Vector3 position;
    Vector3 direction;
    float range;
    float falloff;
    float attenuation0, attenuation1, attenuation2;
    float theta; // full inner cone angle, radians
    float phi;   // full outer cone angle, radians
};

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power;
};

struct Caps {
    uint32_t maxVertexBlendMatrixIndex;
    uint32_t maxVertexIndex;
    uint32_t maxPrimitiveCount;
    uint32_t maxActiveLights;
    uint32_t maxTextureBlendStages;
    uint32_t maxSimultaneousTextures;
    uint32_t textureOpCaps;
    uint32_t rasterCaps;
    uint32_t maxTextureWidth;
    uint32_t maxTextureHeight;
    uint32_t maxUserClipPlanes;
};

struct DisplayMode {
    uint32_t width, height, refreshRate;
    Format format;
};

struct AdapterIdentifier {
    char driver[512];
    char description[512];
};

struct PresentParameters {
    uint32_t backBufferWidth;  // 0 in a window: the window's client size
    uint32_t backBufferHeight;
    Format backBufferFormat;
    uint32_t backBufferCount;
    uint32_t multiSampleType; // 0 or the sample count
    SwapEffect swapEffect;
    void* deviceWindow; // SDL_Window*, or null for a headless device
    bool windowed;
    bool enableAutoDepthStencil;
    Format autoDepthStencilFormat;
    uint32_t fullScreenRefreshRate;
};

struct SurfaceDesc {
    Format format;
    ResourceType type;
    uint32_t usage;
    Pool pool;
    uint32_t size;
    uint32_t multiSampleType;
    uint32_t width, height;
};

struct LockedRect {
    int32_t pitch;
    void* bits;
};

struct VertexBufferDesc {
    uint32_t size;
    uint32_t usage;
    uint32_t fvf;
    Pool pool;
};

// Bytes per pixel of a format (0 for formats without a fixed layout).
inline uint32_t bytesPerPixel(Format f)
{
    switch (f) {
    case Format::R8G8B8:
        return 3;
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::V16U16:
    case Format::X8L8V8U8:
    case Format::D32:
    case Format::D24S8:
    case Format::D24X8:
    case Format::D24X4S4:
        return 4;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::V8U8:
    case Format::L6V5U5:
    case Format::D16:
    case Format::D15S1:
    case Format::Index16:
        return 2;
    default:
        return 0;
    }
}

inline bool isDepthFormat(Format f)
{
    return f == Format::D16 || f == Format::D32 || f == Format::D15S1 || f == Format::D24S8 || f == Format::D24X8 ||
           f == Format::D24X4S4;
}

inline bool isBumpFormat(Format f)
{
    return f == Format::V8U8 || f == Format::L6V5U5 || f == Format::V16U16 || f == Format::X8L8V8U8;
}

// The depth bits of a depth format as asked for (0 for any other format).
inline uint32_t depthBits(Format f)
{
    switch (f) {
    case Format::D15S1:
        return 15;
    case Format::D16:
        return 16;
    case Format::D24S8:
    case Format::D24X8:
    case Format::D24X4S4:
        return 24;
    case Format::D32:
        return 32;
    default:
        return 0;
    }
}

inline bool hasStencil(Format f) { return f == Format::D24S8 || f == Format::D15S1 || f == Format::D24X4S4; }

} // namespace platform
