// GLSL for one fixed-function state.
//
// Sections: the uniform blocks; stage arguments and operations; texture lookups; vertex program
// pieces (lighting, fog, texture coordinates); the vertex program; the fragment program.

#include "platform/gfx/ShaderGenerator.h"

#include "platform/gfx/GfxTypes.h"

#include <cstdio>

namespace platform {

namespace {

// The members' order fixes their std140 offsets, so whatever fills this block's buffer must follow
// the same order. Light and stage numbers index the 8-element arrays, so they must stay below 8.
const char* kVertexBlock = R"(layout(std140) uniform FfpVertex {
    mat4 uWorld;
    mat4 uWorldView;
    mat4 uProj;
    mat4 uNormalMat;
    mat4 uTexMat[8];
    vec4 uClipPlane[6];
    vec4 uMatDiffuse;
    vec4 uMatAmbient;
    vec4 uMatSpecular;
    vec4 uMatEmissive;
    vec4 uGlobalAmbient;
    vec4 uMatPower;
    vec4 uLightDiffuse[8];
    vec4 uLightSpecular[8];
    vec4 uLightAmbient[8];
    vec4 uLightPos[8];
    vec4 uLightDir[8];
    vec4 uLightAtt[8];
    vec4 uLightSpot[8];
    vec4 uVertexFogParams;
    vec4 uViewport;
    vec4 uPixelOffset;
};
)";

// The ramp program reads only uPsConst[0].x. uDepthScale[n].x scales the depth that stage n
// compares against.
const char* kFragmentBlock = R"(layout(std140) uniform FfpFragment {
    vec4 uFogColor;
    vec4 uFogParams;
    vec4 uTFactor;
    vec4 uBumpMat[8];
    vec4 uBumpLum[8];
    vec4 uAlphaRef;
    vec4 uDepthScale[8];
    vec4 uPsConst[8];
};
)";

// snprintf truncates anything past 255 characters. The patterns used here take a single small
// integer and stay far shorter.
std::string fmt(const char* f, int a)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

// Stages whose texture coordinates the fragment program reads.
bool stageNeedsCoords(const FfpKey& key, uint32_t s) { return key.stages[s].texKind != FfpKey::TexNone; }

// The default covers the current-colour select and any unknown select value. Current starts as the
// diffuse colour, so for stage 0 both read diffuse.
std::string argSource(uint32_t arg, int s)
{
    switch (arg & TaSelectMask) {
    case TaDiffuse:
        return "diffuse";
    case TaSpecular:
        return "specular";
    case TaTexture:
        return fmt("tex%d", s);
    case TaTFactor:
        return "uTFactor";
    default:
        return "current";
    }
}

// An argument as a vec4 expression: its source, then alpha replicated, then complemented.
std::string argExpr(uint32_t arg, int s)
{
    std::string x = argSource(arg, s);
    // Replicate comes before complement. With both flags set, a texel alpha of 0.25 gives
    // (1.0-vec4(tex0.a)), which is 0.75 in every channel.
    if (arg & TaAlphaReplicate)
        x = "vec4(" + x + ".a)";
    if (arg & TaComplement)
        x = "(1.0-" + x + ")";
    return x;
}

// One operation on either the colour (".rgb") or the alpha (".a") of the arguments.
std::string opExpr(uint32_t op, const std::string& a1, const std::string& a2, const std::string& c, int s)
{
    // c is ".rgb" or ".a" and is appended to the whole argument expression. For example, a
    // complemented tex0 gives ((1.0-tex0).rgb), so the wrapping parentheses from argExpr are
    // needed.
    const std::string x1 = "(" + a1 + c + ")";
    const std::string x2 = "(" + a2 + c + ")";
    const std::string cur = "(current" + c + ")";
    const std::string tex = fmt("tex%d", s);
    switch (op) {
    // Premodulate produces the same expression as selecting argument 1.
    case TopSelectArg1:
    case TopPremodulate:
        return x1;
    case TopSelectArg2:
        return x2;
    case TopModulate:
        return x1 + "*" + x2;
    case TopModulate2x:
        return x1 + "*" + x2 + "*2.0";
    case TopModulate4x:
        return x1 + "*" + x2 + "*4.0";
    case TopAdd:
        return x1 + "+" + x2;
    // The -0.5 bias centres the sum. Arguments 0.5 and 0.25 give 0.25.
    case TopAddSigned:
        return x1 + "+" + x2 + "-0.5";
    case TopAddSigned2x:
        return "(" + x1 + "+" + x2 + "-0.5)*2.0";
    case TopSubtract:
        return x1 + "-" + x2;
    case TopAddSmooth:
        // a + b - ab: for 0.5 and 0.5 this gives 0.75, never more than 1 for inputs in 0..1.
        return x1 + "+" + x2 + "-" + x1 + "*" + x2;
    case TopBlendDiffuseAlpha:
        // mix weights argument 1 by the alpha, so an alpha of 1 yields argument 1 alone.
        return "mix(" + x2 + "," + x1 + ",diffuse.a)";
    case TopBlendTextureAlpha:
        return "mix(" + x2 + "," + x1 + "," + tex + ".a)";
    case TopBlendFactorAlpha:
        return "mix(" + x2 + "," + x1 + ",uTFactor.a)";
    case TopBlendTextureAlphaPm:
        return x1 + "+" + x2 + "*(1.0-" + tex + ".a)";
    case TopBlendCurrentAlpha:
        return "mix(" + x2 + "," + x1 + ",current.a)";
    case TopModulateAlphaAddColor:
        return x1 + "+(" + a1 + ".a)*" + x2;
    case TopModulateColorAddAlpha:
        return x1 + "*" + x2 + "+(" + a1 + ".a)";
    case TopModulateInvAlphaAddColor:
        return x1 + "+(1.0-" + a1 + ".a)*" + x2;
    case TopModulateInvColorAddAlpha:
        return "(1.0-" + x1 + ")*" + x2 + "+(" + a1 + ".a)";
    case TopDotProduct3:
        // Both arguments shift from 0..1 to -0.5..0.5 before the dot product, and the factor 4
        // rescales the result. Two texels of (1, 0.5, 0.5) give 4 x 0.25 = 1. The result is
        // clamped to 0..1.
        return "clamp(4.0*dot((" + a1 + ".rgb)-0.5,(" + a2 + ".rgb)-0.5),0.0,1.0)";
    case TopMultiplyAdd:
        return cur + "+" + x1 + "*" + x2;
    case TopLerp:
        return "mix(" + x2 + "," + x1 + "," + cur + ")";
    // Bump operations leave current as it is. Their effect is the bump offset and luminance that
    // fragmentShader sets for the next stage's lookup.
    case TopBumpEnvMap:
    case TopBumpEnvMapLuminance:
    default:
        return cur;
    }
}

// Coordinates of a 2D lookup: projected divide, then the offset of a bump stage before it.
std::string coord2D(const FfpKey::Stage& st, int s)
{
    // Projected coordinates divide by their last component: count 3 gives xy / z, and count 4
    // gives xy / w.
    std::string c = fmt("vTex%d", s);
    std::string uv = c + ".xy";
    if (st.count == 1 && !st.projected)
        uv = "vec2(" + c + ".x, 0.0)"; // one-component coordinates: v is 0
    if (st.projected && st.count >= 2) {
        const char comp = "xyzw"[st.count - 1];
        uv = "(" + c + ".xy/" + c + "." + comp + ")";
    }
    return uv;
}

// Lit colours: every enabled light's ambient, diffuse and specular terms on the material.
std::string lighting(const FfpKey& key)
{
    std::string s;
    // V points from the vertex to the camera in camera space. A vertex at the origin has no
    // direction, so it falls back to -z.
    s += "    vec3 V = dot(P, P) > 0.0 ? -normalize(P) : vec3(0.0, 0.0, -1.0);\n"
         "    vec3 amb = uGlobalAmbient.rgb;\n    vec3 dif = vec3(0.0);\n    vec3 spe = vec3(0.0);\n";
    // Each light gets its own braces, so L, att, spot and the other locals can repeat per light.
    for (uint32_t i = 0; i < key.lightCount(); ++i) {
        const uint32_t type = key.lightType(i);
        const std::string n = std::to_string(i);
        s += "    {\n        vec3 L; float att = 1.0; float spot = 1.0;\n";
        if (type == static_cast<uint32_t>(LightType::Directional)) {
            s += "        L = -normalize(uLightDir[" + n + "].xyz);\n";
        } else {
            // Attenuation is 1 / (a0 + a1 d + a2 d^2). With (1, 0.1, 0) at d = 10 it is 0.5. A
            // zero or negative denominator gives 1, and a distance beyond the range in uLightPos.w
            // gives 0.
            s += "        vec3 D = uLightPos[" + n + "].xyz - P;\n        float d = length(D);\n"
                 "        L = d > 0.0 ? D / d : vec3(0.0, 0.0, -1.0);\n"
                 "        float den = uLightAtt[" + n + "].x + uLightAtt[" + n + "].y * d + uLightAtt[" + n +
                 "].z * d * d;\n"
                 "        att = den > 0.0 ? 1.0 / den : 1.0;\n"
                 "        if (d > uLightPos[" + n + "].w) att = 0.0;\n";
            if (type == static_cast<uint32_t>(LightType::Spot)) {
                // rho is the cosine between the spot axis and the direction from the light. At or
                // below cp the light is off, at ct or above it is full, and in between ((rho - cp)
                // / (ct - cp)) is raised to the falloff in uLightDir.w. With ct 0.9, cp 0.8, rho
                // 0.85 and falloff 1, this gives 0.5.
                s += "        float rho = dot(normalize(uLightDir[" + n + "].xyz), -L);\n"
                     "        float ct = uLightSpot[" + n + "].x, cp = uLightSpot[" + n + "].y;\n"
                     "        if (rho <= cp) spot = 0.0;\n"
                     "        else if (rho < ct) spot = pow((rho - cp) / max(ct - cp, 1e-6), uLightDir[" + n +
                     "].w);\n";
            }
        }
        // Ambient adds regardless of facing. Diffuse and specular add only where N·L > 0, and
        // specular uses the half vector of V and L. A material power of 0 or less makes the
        // specular factor 1.
        s += "        float s = att * spot;\n        amb += s * uLightAmbient[" + n + "].rgb;\n"
             "        float ndl = dot(N, L);\n"
             "        if (ndl > 0.0) {\n"
             "            dif += s * ndl * uLightDiffuse[" + n + "].rgb;\n"
             "            float ndh = max(dot(N, normalize(V + L)), 0.0);\n"
             "            float p = uMatPower.x > 0.0 ? pow(ndh, uMatPower.x) : 1.0;\n"
             "            spe += s * p * uLightSpecular[" + n + "].rgb;\n"
             "        }\n    }\n";
    }
    // The diffuse output sums the diffuse, ambient and emissive terms and clamps them. Its alpha
    // stays the vertex or material diffuse alpha.
    s += "    vDiffuse = vec4(clamp(cd.rgb * dif + uMatAmbient.rgb * amb + uMatEmissive.rgb, 0.0, 1.0), cd.a);\n"
         "    vSpecular = vec4(clamp(cs.rgb * spe, 0.0, 1.0), cs.a);\n";
    return s;
}

// The fog factor of a mode from the camera-space depth or distance `fd`, with start, end and
// density in `params` (each program stage has its own copy in its block).
std::string fogFactor(uint32_t mode, const std::string& params)
{
    // Start, end and density sit in x, y and z. Linear fog with start 10 and end 110 at fd 60
    // gives 0.5.
    switch (mode) {
    case FogLinear:
        return "clamp((" + params + ".y - fd) / (" + params + ".y - " + params + ".x), 0.0, 1.0)";
    case FogExp:
        return "clamp(exp(-" + params + ".z * fd), 0.0, 1.0)";
    default: // FogExp2
        // Any mode other than linear and exponential, FogExp2 included, takes the squared
        // exponential.
        return "clamp(exp(-(" + params + ".z * fd) * (" + params + ".z * fd)), 0.0, 1.0)";
    }
}

// Vertex fog: the factor from camera-space depth (or distance, range fog). Table fog: the depth,
// for the fragment program to compute the factor per pixel.
std::string vertexFog(const FfpKey& key)
{
    // A factor of 1 leaves the colour unfogged.
    if (!key.fog())
        return "    vFog = 1.0;\n";
    // Table fog passes the camera-space depth; fragmentShader computes the factor from it per
    // pixel.
    if (key.flags & FfpKey::TableFog)
        return "    vFog = P.z;\n";
    // Range fog uses the distance to the camera instead of the depth, so fog does not change as
    // the view turns.
    return std::string("    float fd = ") + ((key.flags & FfpKey::RangeFog) ? "length(P)" : "P.z") + ";\n" +
           "    vFog = " + fogFactor(key.fog(), "uVertexFogParams") + ";\n";
}

// Texture coordinates of every stage that reads them: source, then the stage's matrix.
std::string texCoords(const FfpKey& key)
{
    // Only stages with a texture get coordinates. Their vTex index is the stage number, whichever
    // vertex set feeds them.
    const uint32_t f = key.fvf;
    const uint32_t texCount = (f & fvf::TexCountMask) >> fvf::TexCountShift;
    std::string s;
    for (uint32_t i = 0; i < key.stageCount; ++i) {
        if (!stageNeedsCoords(key, i))
            continue;
        const FfpKey::Stage& st = key.stages[i];
        std::string c;
        switch (st.tciMode) {
        // Mode 1 takes the camera-space normal, mode 2 the camera-space position, and mode 3 the
        // view vector reflected about the normal. Any other mode reads the vertex set in tciIndex.
        case 1:
            c = "vec4(N, 1.0)";
            break;
        case 2:
            c = "vec4(P, 1.0)";
            break;
        case 3:
            c = "vec4(2.0 * dot(V0, N) * N - V0, 1.0)";
            break;
        default: {
            const uint32_t set = st.tciIndex;
            // A set the vertex format does not declare reads as (0, 0, 0, 1).
            if (set >= texCount) {
                c = "vec4(0.0, 0.0, 0.0, 1.0)";
            } else {
                const std::string a = "aTex" + std::to_string(set);
                // Missing components: the first one is 1 (so a 2D set picks up the third
                // matrix row as its translation), the rest 0.
                switch (fvf::texCoordFloats(f, set)) {
                case 1:
                    c = "vec4(" + a + ".x, 1.0, 0.0, 0.0)";
                    break;
                case 2:
                    c = "vec4(" + a + ".xy, 1.0, 0.0)";
                    break;
                case 3:
                    c = "vec4(" + a + ".xyz, 1.0)";
                    break;
                default:
                    c = a;
                }
            }
        }
        }
        // Mode 3 needs V0, so it is declared in a scope of its own around the assignment.
        if (st.tciMode == 3)
            s += "    { vec3 V0 = dot(P, P) > 0.0 ? -normalize(P) : vec3(0.0, 0.0, -1.0);\n"
                 "      vTex" + std::to_string(i) + " = " + c + "; }\n";
        else
            s += "    vTex" + std::to_string(i) + " = " + c + ";\n";
        // A count of 0 leaves the coordinates untransformed. Any other count multiplies them by
        // the stage's matrix.
        if (st.count > 0)
            s += fmt("    vTex%d = uTexMat[", i) + std::to_string(i) + "] * vTex" + std::to_string(i) + ";\n";
    }
    return s;
}

} // namespace

std::string ShaderGenerator::vertexShader(const FfpKey& key)
{
    const uint32_t f = key.fvf;
    const uint32_t pos = f & fvf::PositionMask;
    // Pre-transformed positions skip lighting and clip planes and are mapped from pixels back to
    // clip space below.
    const bool rhw = pos == fvf::XyzRhw;
    const bool hasNormal = (f & fvf::Normal) != 0;
    const bool hasDiffuse = (f & fvf::Diffuse) != 0;
    const bool hasSpecular = (f & fvf::Specular) != 0;
    const uint32_t texCount = (f & fvf::TexCountMask) >> fvf::TexCountShift;
    const bool lit = (key.flags & FfpKey::Lighting) && !rhw;
    // fragmentShader takes the same flag for its inputs, so both stages' qualifiers agree.
    const char* flat = (key.flags & FfpKey::Flat) ? "flat " : "";

    std::string s = "#version 330 core\n";
    s += kVertexBlock;
    // The position, normal and colour inputs are declared whether or not the vertex format holds
    // them. Only declared ones are read further down.
    s += "layout(location=0) in vec4 aPos;\nlayout(location=1) in vec3 aNormal;\n"
         "layout(location=2) in vec4 aDiffuse;\nlayout(location=3) in vec4 aSpecular;\n";
    // At most 8 texture sets are declared, at locations 4..11.
    for (uint32_t i = 0; i < texCount && i < 8; ++i)
        s += fmt("layout(location=%d) in vec4 aTex", 4 + i) + std::to_string(i) + ";\n";
    s += std::string(flat) + "out vec4 vDiffuse;\n" + flat + "out vec4 vSpecular;\nout float vFog;\n";
    for (uint32_t i = 0; i < key.stageCount; ++i)
        if (stageNeedsCoords(key, i))
            s += fmt("out vec4 vTex%d;\n", i);
    s += "void main() {\n";
    // The viewport's x, y, width and height sit in x, y, z and w. For a viewport of (0, 0, 640,
    // 480), pixel x 320 gives ndc 0 and row 0 gives ndc 1. Multiplying by w = 1 / rhw lets the
    // later divide restore ndc while keeping perspective-correct interpolation.
    if (rhw) {
        s += "    vec3 P = vec3(0.0);\n    vec3 N = vec3(0.0, 0.0, -1.0);\n"
             "    float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;\n"
             "    vec2 ndc = vec2(2.0 * (aPos.x - uViewport.x) / uViewport.z - 1.0,"
             " 1.0 - 2.0 * (aPos.y - uViewport.y) / uViewport.w);\n"
             "    vec4 clip = vec4(ndc * w, aPos.z * w, w);\n";
    } else {
        s += "    vec4 worldPos = uWorld * vec4(aPos.xyz, 1.0);\n"
             "    vec4 viewPos = uWorldView * vec4(aPos.xyz, 1.0);\n"
             "    vec3 P = viewPos.xyz;\n";
        // A zero-length normal stays zero rather than being normalised into NaNs.
        s += hasNormal ? "    vec3 N = mat3(uNormalMat) * aNormal;\n    N = dot(N, N) > 0.0 ? normalize(N) : N;\n"
                       : "    vec3 N = vec3(0.0);\n";
        s += "    vec4 clip = uProj * viewPos;\n";
        // Only planes set in the clip mask get a distance, computed against the world-space
        // position.
        for (int i = 0; i < 6; ++i)
            if (key.clipMask() & (1u << i))
                s += fmt("    gl_ClipDistance[%d] = dot(uClipPlane[", i) + std::to_string(i) + "], worldPos);\n";
    }
    // Colours: stored as bytes B, G, R, A (plain byte order keeps GL from converting the buffer).
    s += std::string("    vec4 cd = ") + (hasDiffuse ? "aDiffuse.zyxw" : (lit ? "uMatDiffuse" : "vec4(1.0)")) + ";\n";
    s += std::string("    vec4 cs = ") + (hasSpecular ? "aSpecular.zyxw" : (lit ? "uMatSpecular" : "vec4(0.0)")) + ";\n";
    s += lit ? lighting(key) : "    vDiffuse = cd;\n    vSpecular = cs;\n";
    s += vertexFog(key);
    s += texCoords(key);
    // The depth bias in depth 0..1, before a remap to GL's -1..1.
    s += "    clip.z -= uPixelOffset.z * clip.w;\n";
    // z/w in 0..1 maps to -1..1: 0 becomes -1 and 1 stays 1.
    if (key.flags & FfpKey::DepthRemap)
        s += "    clip.z = 2.0 * clip.z - clip.w;\n";
    // Rows run top-down in every target: flip y, and move pixel centres to integer positions.
    s += "    clip.y = -clip.y;\n    clip.xy += uPixelOffset.xy * clip.w;\n    gl_Position = clip;\n}\n";
    return s;
}

// Stages without a texture still run their combine step; their tex value reads as white.
std::string ShaderGenerator::fragmentShader(const FfpKey& key)
{
    const char* flat = (key.flags & FfpKey::Flat) ? "flat " : "";
    std::string s = "#version 330 core\n";
    s += kFragmentBlock;
    s += std::string(flat) + "in vec4 vDiffuse;\n" + flat + "in vec4 vSpecular;\nin float vFog;\n";
    for (uint32_t i = 0; i < key.stageCount; ++i) {
        const FfpKey::Stage& st = key.stages[i];
        if (!stageNeedsCoords(key, i))
            continue;
        s += fmt("in vec4 vTex%d;\n", i);
        // A shadow lookup returns the comparison result, which is widened to a vec4.
        const char* type = st.texKind == FfpKey::TexCube    ? "samplerCube"
                           : st.texKind == FfpKey::TexDepth ? "sampler2DShadow"
                                                            : "sampler2D";
        s += std::string("uniform ") + type + fmt(" uS%d;\n", i);
    }
    s += "out vec4 oColor;\nvoid main() {\n"
         "    vec4 diffuse = vDiffuse;\n    vec4 specular = vSpecular;\n    vec4 current = diffuse;\n"
         "    vec2 bump = vec2(0.0);\n    float lum = 1.0;\n";

    // Each lookup adds the bump offset and applies the luminance left by the stage before it, then
    // resets both. A bump stage therefore affects only the next stage's read.
    auto sample = [&](uint32_t i) {
        const FfpKey::Stage& st = key.stages[i];
        const std::string n = std::to_string(i);
        std::string r;
        switch (st.texKind) {
        case FfpKey::Tex2D:
            r = "    vec4 tex" + n + " = texture(uS" + n + ", " + coord2D(st, i) + " + bump);\n";
            break;
        case FfpKey::TexCube:
            r = "    vec4 tex" + n + " = texture(uS" + n + ", vTex" + n + ".xyz);\n";
            break;
        case FfpKey::TexDepth:
            // Projected depth lookups divide xy and z by w before z is scaled for the comparison.
            if (st.projected)
                r = "    vec4 tex" + n + " = vec4(texture(uS" + n + ", vec3(vTex" + n + ".xy / vTex" + n + ".w + bump, vTex" +
                    n + ".z / vTex" + n + ".w * uDepthScale[" + n + "].x)));\n";
            else
                r = "    vec4 tex" + n + " = vec4(texture(uS" + n + ", vec3(vTex" + n + ".xy + bump, vTex" + n +
                    ".z * uDepthScale[" + n + "].x)));\n";
            break;
        default:
            r = "    vec4 tex" + n + " = vec4(1.0);\n";
        }
        r += "    tex" + n + ".rgb *= lum;\n    bump = vec2(0.0);\n    lum = 1.0;\n";
        return r;
    };

    // The ramp program replaces the whole stage loop and skips the specular add. The alpha test
    // and fog below still apply.
    if (key.flags & FfpKey::PixelShader) {
        // The posterising ramp program: dependent read of stage 1 at (r + g + b of stage 0, c0.x).
        s += key.stageCount > 0 && key.stages[0].texKind == FfpKey::Tex2D
                 ? "    vec4 r0 = texture(uS0, " + coord2D(key.stages[0], 0) + ");\n"
                 : std::string("    vec4 r0 = vec4(1.0);\n");
        // x is the sum of stage 0's r, g and b, limited to -8..8.
        s += "    float x = clamp(r0.r + r0.g + r0.b, -8.0, 8.0);\n";
        // The ramp's second coordinate is c0.x, carried in uPsConst[0].
        s += key.stageCount > 1 && key.stages[1].texKind == FfpKey::Tex2D
                 ? "    vec4 color = texture(uS1, vec2(x, uPsConst[0].x));\n"
                 : std::string("    vec4 color = vec4(1.0);\n");
    } else {
        for (uint32_t i = 0; i < key.stageCount; ++i) {
            const FfpKey::Stage& st = key.stages[i];
            const std::string n = std::to_string(i);
            s += sample(i);
            const std::string c1 = argExpr(st.colorArg1, i), c2 = argExpr(st.colorArg2, i);
            const std::string a1 = argExpr(st.alphaArg1, i), a2 = argExpr(st.alphaArg2, i);
            s += "    {\n        vec4 r;\n";
            // A dot-product colour operation writes all four channels, so the stage's alpha
            // operation is not used.
            if (st.colorOp == TopDotProduct3) {
                s += "        r = vec4(" + opExpr(TopDotProduct3, c1, c2, ".rgb", i) + ");\n";
            } else {
                s += "        r.rgb = " + opExpr(st.colorOp, c1, c2, ".rgb", i) + ";\n";
                // A disabled or zero alpha operation carries the current alpha through.
                if (st.alphaOp == TopDisable || st.alphaOp == 0)
                    s += "        r.a = current.a;\n";
                else if (st.alphaOp == TopDotProduct3)
                    s += "        r.a = " + opExpr(TopDotProduct3, a1, a2, ".a", i) + ";\n";
                else
                    s += "        r.a = " + opExpr(st.alphaOp, a1, a2, ".a", i) + ";\n";
            }
            // du (r) and dv (g) go through the 2x2 matrix in uBumpMat's x, y, z, w. For example,
            // du 0.1 and dv 0 with matrix (2, 0, 0, 2) give an offset of (0.2, 0).
            if (st.colorOp == TopBumpEnvMap || st.colorOp == TopBumpEnvMapLuminance) {
                s += "        bump = vec2(tex" + n + ".r * uBumpMat[" + n + "].x + tex" + n + ".g * uBumpMat[" + n +
                     "].z, tex" + n + ".r * uBumpMat[" + n + "].y + tex" + n + ".g * uBumpMat[" + n + "].w);\n";
                // Luminance is blue times the scale plus the offset, clamped to 0..1, and darkens
                // the next stage's texel.
                if (st.colorOp == TopBumpEnvMapLuminance)
                    s += "        lum = clamp(tex" + n + ".b * uBumpLum[" + n + "].x + uBumpLum[" + n +
                         "].y, 0.0, 1.0);\n";
            }
            // Each stage's result is clamped before the next stage reads it as current.
            s += "        current = clamp(r, 0.0, 1.0);\n    }\n";
        }
        s += "    vec4 color = current;\n";
        // Specular is added once, after all stages.
        if (key.flags & FfpKey::SpecularAdd)
            s += "    color.rgb = clamp(color.rgb + specular.rgb, 0.0, 1.0);\n";
    }
    // Alpha is rounded to 0..255, so uAlphaRef.x must be on that scale. An alpha of 0.5 becomes
    // 128. Function 1 discards every pixel, and values of 9 or more take entry 8, which keeps
    // every pixel.
    if (key.alphaFunc()) {
        static const char* cmp[] = {"false", "false", "a < ref", "a == ref", "a <= ref",
                                    "a > ref", "a != ref", "a >= ref", "true"};
        s += "    { float a = floor(clamp(color.a, 0.0, 1.0) * 255.0 + 0.5); float ref = uAlphaRef.x;\n";
        s += std::string("      if (!(") + cmp[key.alphaFunc() <= 8 ? key.alphaFunc() : 8] + ")) discard; }\n";
    }
    // Table fog computes the factor per pixel from the interpolated depth. Vertex fog mixes with
    // the interpolated factor.
    if (key.fog() && (key.flags & FfpKey::TableFog))
        s += "    { float fd = vFog;\n      color.rgb = mix(uFogColor.rgb, color.rgb, " + fogFactor(key.fog(), "uFogParams") + "); }\n";
    else if (key.fog())
        s += "    color.rgb = mix(uFogColor.rgb, color.rgb, vFog);\n";
    // The final colour is written without another clamp; the stage and specular paths clamped it
    // already.
    s += "    oColor = color;\n}\n";
    return s;
}

} // namespace platform
