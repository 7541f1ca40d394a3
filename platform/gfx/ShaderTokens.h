#pragma once

#include <cstdint>

namespace platform {

// Building blocks of pixel-shader token streams (version 1.4 layout): a version token, then per
// instruction an opcode token followed by its destination and source register tokens, ended by
// the end token. Device::createPixelShader recognises the streams it can run.
namespace ps {
constexpr uint32_t version(uint32_t major, uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }
constexpr uint32_t End = 0x0000FFFFu;
constexpr uint32_t Phase = 0x0000FFFDu;
enum : uint32_t { OpMov = 0x01, OpAdd = 0x02, OpDp3 = 0x08, OpTexld = 0x42, OpDef = 0x51 };
enum : uint32_t { RegTemp = 0, RegInput = 1, RegConst = 2, RegTexture = 3 };
enum : uint32_t { MaskX = 1, MaskY = 2, MaskZ = 4, MaskW = 8, MaskAll = 15 };
constexpr uint32_t SwizzleIdentity = 0xE4; // x y z w
constexpr uint32_t SwizzleX = 0x00;        // x x x x
constexpr uint32_t dst(uint32_t type, uint32_t reg, uint32_t mask = MaskAll)
{
    return 0x80000000u | (type << 28) | (mask << 16) | reg;
}
constexpr uint32_t src(uint32_t type, uint32_t reg, uint32_t swizzle = SwizzleIdentity)
{
    return 0x80000000u | (type << 28) | (swizzle << 16) | reg;
}
} // namespace ps

} // namespace platform
