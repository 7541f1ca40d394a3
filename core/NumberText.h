#pragma once

#include "core/String.h"

// A number as a person writes it in a file the program reads (demo.cfg, the remix script):
// read as the engine always reads numbers (String::getFloat: the number the text starts
// with, 0 without one), together with whether the whole text is that number, so that the
// reader can say what it took. The one wording of "not a number" for every such reader.
class NumberText {
public:
    // The letters that start an exponent: the engine's own files take 'e' alone; VRML 97
    // scenes are written with 'E' as well ("1.5E-01").
    enum Exponent { LOWER_CASE_E, EITHER_CASE_E };

    explicit NumberText(const String& text, Exponent exponent = LOWER_CASE_E);

    // What the engine takes.
    float value() const { return taken; }
    // An optional sign, digits with at most one '.', an optional exponent ('e', or 'E' where
    // taken, an optional sign, digits): nothing else, and at least one digit.
    bool isWhole() const { return whole; }

    // "1,5 is not a number (a decimal point is written \".\")": written as the user wrote it
    // (quoted when it was: "\"25\" is text, not a number"). The caller adds what was taken.
    static String notANumber(const String& written, bool quoted);
    // A value for a message: "%g" of it (1, 0.5, 1e+06).
    static String shown(float value);

private:
    float taken;
    bool whole;
};
