#pragma once

#include "core/Object.h"

#include <cstdint>

class Effect13CharDefiner;

// One entry of the text effect's character table: where a code's glyph sits in its font's
// image (cell column and row) and its extent inside the cell, in cell widths and heights.
class Effect13Char : public Object {
public:
    // A character map listed this code.
    bool defined = false;
    std::int32_t column = 0;
    std::int32_t row = 0;
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // The font whose texture holds the glyph (owned by the effect's font list).
    Effect13CharDefiner* font = nullptr;
};
