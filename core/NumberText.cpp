#include "core/NumberText.h"

#include <cstdio>
#include <string>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isPlainNumber(const char* text)
{
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    bool digits = false;
    bool point = false;
    for (;; ++i) {
        if (isDigit(text[i]))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return false;
    if (text[i] == 'e') {
        ++i;
        if (text[i] == '+' || text[i] == '-')
            ++i;
        const std::size_t from = i;
        while (isDigit(text[i]))
            ++i;
        if (i == from)
            return false;
    }
    return text[i] == 0;
}

// "1,5": a decimal comma, which reads as the digits before it.
bool hasDecimalComma(const char* text)
{
    for (const char* c = text; *c; ++c)
        if (*c == ',' && c > text && isDigit(c[-1]) && isDigit(c[1]))
            return true;
    return false;
}

} // namespace

NumberText::NumberText(const String& text) : taken(text.getFloat()), whole(isPlainNumber(text.getCString())) {}

String NumberText::notANumber(const String& written, bool quoted)
{
    if (quoted)
        return String("\"") + written + "\" is text, not a number";
    String text = written + " is not a number";
    if (hasDecimalComma(written.getCString()))
        text += " (a decimal point is written \".\")";
    return text;
}

String NumberText::shown(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return String(text);
}
