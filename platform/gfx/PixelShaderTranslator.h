#pragma once

#include <cstdint>

namespace platform {

// Reads ps.1.4 token streams (see ShaderTokens.h) and tells which program the layer can run in
// their place. Only the dependent ramp read is known: stage 0's r + g + b, with c0.x as the
// second coordinate, looks up stage 1; the generated fragment program does the same
// (FfpKey::PixelShader). Anything else is refused, so a caller never draws something else.
class PixelShaderTranslator {
public:
    enum class Program { Unknown, Ramp };
    static Program translate(const uint32_t* tokens);
};

} // namespace platform
