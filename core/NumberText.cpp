#include "core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Exponents are counted up to here; beyond it every value is zero or infinite anyway.
constexpr std::int64_t kExponentLimit = 100000000;

// Whether text is wholly a number (see isWhole); its value unrounded goes to exact.
bool readPlainNumber(const char* text, char exponentLetter, double& exact)
{
    std::size_t i = 0;
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-')
        ++i;
    // The digits without the point, and how many stood after it: "12.5" is 125e-1.
    std::string digits;
    std::int64_t fractionDigits = 0;
    bool point = false;
    for (;; ++i) {
        if (NumberText::isDigit(text[i])) {
            digits += text[i];
            fractionDigits += point ? 1 : 0;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty())
        return false;
    std::int64_t exponent = 0;
    if (text[i] == 'e' || (exponentLetter != 'e' && text[i] == exponentLetter)) {
        ++i;
        bool negativeExponent = false;
        if (text[i] == '+' || text[i] == '-') {
            negativeExponent = text[i] == '-';
            ++i;
        }
        const std::size_t from = i;
        for (; NumberText::isDigit(text[i]); ++i)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), kExponentLimit);
        if (i == from)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (text[i] != 0)
        return false;
    // Digits and an exponent only: no decimal point, so the locale plays no part.
    const std::string plain = digits + "e" + std::to_string(exponent - fractionDigits);
    const double magnitude = std::strtod(plain.c_str(), nullptr);
    exact = negative ? -magnitude : magnitude;
    return true;
}

// "1,5": a decimal comma, which reads as the digits before it.
bool hasDecimalComma(const char* text)
{
    for (const char* c = text; *c; ++c)
        if (*c == ',' && c > text && NumberText::isDigit(c[-1]) && NumberText::isDigit(c[1]))
            return true;
    return false;
}

// A bound as a message shows it: a whole one in full (2147483647), a larger one as "%g".
String boundText(double bound)
{
    char text[48];
    if (std::fabs(bound) < 1e15 && bound == std::trunc(bound))
        std::snprintf(text, sizeof text, "%.0f", bound);
    else
        std::snprintf(text, sizeof text, "%g", bound);
    return String(text);
}

// A capital exponent letter is read as the small one, by the engine's own rule.
String withSmallExponent(const String& text)
{
    std::string small = text.getCString();
    for (char& c : small)
        if (c == 'E')
            c = 'e';
    return String(small.c_str());
}

} // namespace

NumberText::NumberText(const String& text, Exponent exponent)
    : taken(exponent == EITHER_CASE_E ? withSmallExponent(text).getFloat() : text.getFloat()),
      whole(false), precise(0.0)
{
    whole = readPlainNumber(text.getCString(), exponent == EITHER_CASE_E ? 'E' : 'e', precise);
    if (!whole)
        precise = double(taken);
}

NumberText::Fit NumberText::fit(double least, double most, bool wholeOnly) const
{
    return whole ? fitOf(precise, least, most, wholeOnly) : Fit::NotANumber;
}

NumberText::Fit NumberText::fitOf(double number, double least, double most, bool wholeOnly)
{
    if (number < least)
        return Fit::Below;
    if (number > most)
        return Fit::Above;
    if (wholeOnly && number != std::trunc(number))
        return Fit::Fraction;
    return Fit::Number;
}

String NumberText::slip(Fit fit, const String& written, double least, double most)
{
    switch (fit) {
    case Fit::Number:
        return String();
    case Fit::NotANumber:
        return notANumber(written, false);
    case Fit::Below:
        return written + " is below " + boundText(least);
    case Fit::Above:
        return written + " is above " + boundText(most);
    case Fit::Fraction:
        return written + " is not a whole number";
    }
    return String();
}

String NumberText::notANumber(const String& written, bool quoted)
{
    if (quoted)
        return String("\"") + written + "\" is text, not a number";
    String text = written + " is not a number";
    if (hasDecimalComma(written.getCString()))
        text += " (a decimal point is written \".\")";
    return text;
}

int NumberText::truncated(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

String NumberText::shown(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return String(text);
}
