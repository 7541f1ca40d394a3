#pragma once

#include "core/String.h"

// A number as a person writes it in a file the program reads (demo.cfg, the remix script) or
// in the environment (DEMO_FRAMES): read as the engine always reads numbers
// (String::getFloat: the number the text starts with, 0 without one), together with whether
// the whole text is that number, so that the reader can say what it took. The one wording of
// "not a number", "above", "below" and "not a whole number" for every such reader.
class NumberText {
public:
    // The letters that start an exponent: the engine's own files take 'e' alone; VRML 97
    // scenes are written with 'E' as well ("1.5E-01").
    enum Exponent { LOWER_CASE_E, EITHER_CASE_E };

    explicit NumberText(const String& text, Exponent exponent = LOWER_CASE_E);

    // What the engine takes.
    float value() const { return taken; }
    // An optional sign, digits with at most one '.', an optional exponent ('e', or 'E' where
    // taken, an optional sign, digits): nothing else, and at least one digit before the exponent.
    bool isWhole() const { return whole; }
    // The number a whole text writes, before it is rounded to a float (infinite past the
    // double range): how far beyond what a setting holds it lies. value() for other text.
    double exact() const { return precise; }

    // How the text stands as a setting's number from least to most (wholeOnly: a count or a
    // size, which holds no fraction).
    enum class Fit { Number, NotANumber, Below, Above, Fraction };
    Fit fit(double least, double most, bool wholeOnly) const;
    // The same for a number already read (a setting that names another).
    static Fit fitOf(double number, double least, double most, bool wholeOnly);
    // The words for fit after the text as the user wrote it (written: "screenWidth 640.5",
    // "DEMO_FRAMES=0"): "... is above 2147483647", "... is below 1", "... is not a whole
    // number", or notANumber's; empty for a number that fits. The caller adds what it took.
    static String slip(Fit fit, const String& written, double least, double most);

    // "1,5 is not a number (a decimal point is written \".\")": written as the user wrote it
    // (quoted when it was: "\"25\" is text, not a number"). The caller adds what was taken.
    static String notANumber(const String& written, bool quoted);
    // A number as a whole-number setting takes it: cut toward zero, beyond the int range the
    // nearest end of it, a NaN 0.
    static int truncated(float value);
    // A value for a message: "%g" of it (1, 0.5, 1e+06).
    static String shown(float value);
    // '0' to '9': std::isdigit is undefined for a negative char (a byte of UTF-8) and follows
    // the locale, and a file's numbers do not.
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

private:
    float taken;
    bool whole;
    double precise;
};
