#pragma once

#include "platform/gfx/FfpKey.h"

#include <string>

namespace platform {

// Per-draw values of the generated programs in two std140 blocks, one per program stage, so that
// a draw that changes only what one stage reads leaves the other's block as it was: "FfpVertex"
// (transforms, clip planes, lighting, vertex fog) and "FfpFragment" (stage constants, alpha
// reference, fog colour and table fog). Matrices are stored as the device keeps them (row-vector
// convention), which GLSL reads as the transpose, so `M * v` in GLSL is the device's `v x M`.
struct FfpVertexUniforms {
    float world[16];
    float worldView[16];
    float projection[16];
    float normalMatrix[16];
    float textureMatrix[8][16];
    float clipPlane[6][4];
    float materialDiffuse[4], materialAmbient[4], materialSpecular[4], materialEmissive[4];
    float globalAmbient[4];
    float materialPower[4];
    float lightDiffuse[8][4], lightSpecular[8][4], lightAmbient[8][4];
    float lightPosition[8][4];  // view space; w = range
    float lightDirection[8][4]; // view space; w = falloff
    float lightAttenuation[8][4];
    float lightSpot[8][4]; // cos(theta / 2), cos(phi / 2)
    float fogParams[4];    // start, end, density
    float viewport[4];     // x, y, width, height: for transformed vertices
    float pixelOffset[4];  // x, y in clip space (D3D pixel centres); z the depth bias, in depth 0..1
};

struct FfpFragmentUniforms {
    float fogColor[4];
    float fogParams[4]; // start, end, density (table fog)
    float textureFactor[4];
    float bumpMatrix[8][4];    // 00, 01, 10, 11
    float bumpLuminance[8][4]; // scale, offset
    float alphaRef[4];         // 0..255 in x
    float depthScale[8][4];    // 1 / largest depth value of a depth texture on the stage
    float psConstant[8][4];
};

// The binding points of the two blocks.
constexpr unsigned kVertexBlockBinding = 0;
constexpr unsigned kFragmentBlockBinding = 1;

// Writes the GLSL 3.30 vertex and fragment programs for one fixed-function state.
class ShaderGenerator {
public:
    static std::string vertexShader(const FfpKey& key);
    static std::string fragmentShader(const FfpKey& key);
};

} // namespace platform
