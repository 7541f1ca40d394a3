/*
 * Recognises one ps.1.4 program by its exact tokens. decode checks the version token, then splits
 * the stream into instructions whose parameter count is fixed by the opcode in each instruction
 * token's low 16 bits. isRamp then compares all seven instructions with the ramp program register
 * by register, including write masks, swizzles, modifiers and the four floats of the def.
 * translate reports Ramp only when both steps succeed, so any change in register numbers, masks or
 * constants gives Unknown.
 */
#include "platform/gfx/PixelShaderTranslator.h"

#include "platform/gfx/FloatBits.h"
#include "platform/gfx/ShaderTokens.h"

#include <vector>

namespace platform {

namespace {

struct Instruction {
    uint32_t op;
    std::vector<uint32_t> params;
};

// Caps the scan: tokens are read only at indices below 256, so a stream whose End token lies past
// that is refused rather than read further.
constexpr size_t kMaxTokens = 256;

// Splits a stream into instructions; false for another version, an unknown opcode or no end.
bool decode(const uint32_t* t, std::vector<Instruction>& out)
{
    if (!t || t[0] != ps::version(1, 4))
        return false;
    size_t i = 1;
    while (i < kMaxTokens) {
        const uint32_t tok = t[i++];
        if (tok == ps::End)
            return true;
        // Only the low 16 bits pick the opcode; the upper bits of an instruction token are not
        // checked.
        Instruction in{tok & 0xFFFFu, {}};
        size_t n = 0;
        switch (in.op) {
        case ps::Phase:
            n = 0;
            break;
        case ps::OpDef: // register and four floats
            n = 5;
            break;
        case ps::OpMov:
        case ps::OpTexld:
            n = 2;
            break;
        case ps::OpDp3:
            n = 3;
            break;
        default:
            return false;
        }
        // An instruction's parameters must also end before the cap. For example, a def read at
        // index 252 would need indices 253..257, and 253 + 5 > 256 fails.
        if (i + n > kMaxTokens)
            return false;
        for (size_t k = 0; k < n; ++k)
            in.params.push_back(t[i++]);
        out.push_back(in);
    }
    return false;
}

// Register token fields: type in bits 28..30, number in 0..10; masks in 16..19; swizzles in 16..23;
// source modifiers in 24..27; result modifiers in 20..23.
uint32_t regType(uint32_t p) { return (p >> 28) & 7u; }
uint32_t regNum(uint32_t p) { return p & 0x7FFu; }
uint32_t writeMask(uint32_t p) { return (p >> 16) & 0xFu; }
uint32_t swizzle(uint32_t p) { return (p >> 16) & 0xFFu; }
uint32_t srcMod(uint32_t p) { return (p >> 24) & 0xFu; }
uint32_t dstMod(uint32_t p) { return (p >> 20) & 0xFu; }
bool isRegister(uint32_t p) { return (p & 0x80000000u) != 0; }

bool dst(uint32_t p, uint32_t type, uint32_t num, uint32_t mask)
{
    return isRegister(p) && regType(p) == type && regNum(p) == num && writeMask(p) == mask && dstMod(p) == 0;
}

bool src(uint32_t p, uint32_t type, uint32_t num, uint32_t swz)
{
    return isRegister(p) && regType(p) == type && regNum(p) == num && swizzle(p) == swz && srcMod(p) == 0;
}

// def c1, 1, 1, 1, 0 / texld r0, t0 / dp3 r0.x, r0, c1 / mov r0.y, c0.x / phase /
// texld r1, r0 / mov r0, r1
bool isRamp(const std::vector<Instruction>& in)
{
    using namespace ps;
    // decode fixed each opcode's parameter count, so once an opcode matches, the params indexing
    // below stays within that instruction's parameters.
    if (in.size() != 7)
        return false;
    const std::vector<uint32_t>& def = in[0].params;
    // c1 = (1, 1, 1, 0) makes the dp3 below sum r, g and b of stage 0's texel into r0.x.
    if (in[0].op != OpDef || !dst(def[0], RegConst, 1, MaskAll) || bitsToFloat(def[1]) != 1.0f ||
        bitsToFloat(def[2]) != 1.0f || bitsToFloat(def[3]) != 1.0f || bitsToFloat(def[4]) != 0.0f)
        return false;
    if (in[1].op != OpTexld || !dst(in[1].params[0], RegTemp, 0, MaskAll) ||
        !src(in[1].params[1], RegTexture, 0, SwizzleIdentity))
        return false;
    if (in[2].op != OpDp3 || !dst(in[2].params[0], RegTemp, 0, MaskX) ||
        !src(in[2].params[1], RegTemp, 0, SwizzleIdentity) || !src(in[2].params[2], RegConst, 1, SwizzleIdentity))
        return false;
    // r0.y takes c0.x, so r0 holds the (sum, c0.x) coordinate that the dependent texld after the
    // phase reads.
    if (in[3].op != OpMov || !dst(in[3].params[0], RegTemp, 0, MaskY) || !src(in[3].params[1], RegConst, 0, SwizzleX))
        return false;
    if (in[4].op != Phase)
        return false;
    if (in[5].op != OpTexld || !dst(in[5].params[0], RegTemp, 1, MaskAll) ||
        !src(in[5].params[1], RegTemp, 0, SwizzleIdentity))
        return false;
    return in[6].op == OpMov && dst(in[6].params[0], RegTemp, 0, MaskAll) &&
           src(in[6].params[1], RegTemp, 1, SwizzleIdentity);
}

} // namespace

PixelShaderTranslator::Program PixelShaderTranslator::translate(const uint32_t* tokens)
{
    std::vector<Instruction> in;
    if (!decode(tokens, in))
        return Program::Unknown;
    return isRamp(in) ? Program::Ramp : Program::Unknown;
}

} // namespace platform
