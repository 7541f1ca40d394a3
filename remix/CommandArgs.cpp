/*
 * Turns a command's parameters into the numbers, indices and texts its handlers use, and
 * interpolates between parameters by progress t. Every read goes through the script's static
 * accessors.
 */
#include "remix/CommandArgs.h"

#include "remix/ASCommand.h"
#include "remix/AktionsSkript.h"
#include "remix/ScriptNumber.h"

float CommandArgs::number(int i) const
{
    return AktionsSkript::getParameterFloat(*command, i);
}

int CommandArgs::index(int i) const
{
    return ScriptNumber::rounded(number(i));
}

String CommandArgs::name(int i) const
{
    return AktionsSkript::getParameterString(*command, i);
}

float CommandArgs::lerp(int from, int to, float t) const
{
    const float a = number(from);
    const float b = number(to);
    return lerp(a, b, t);
}

Vector CommandArgs::lerpRgb(int first, float t) const
{
    // With first 2, red blends parameters 2 and 5, green 3 and 6, and blue 4 and 7.
    const float r = lerp(first, first + 3, t);
    const float g = lerp(first + 1, first + 4, t);
    const float b = lerp(first + 2, first + 5, t);
    return Vector(r, g, b);
}

Vector CommandArgs::lerpPairs(int first, float t) const
{
    const float x = lerp(first, first + 1, t);
    const float y = lerp(first + 2, first + 3, t);
    const float z = lerp(first + 4, first + 5, t);
    return Vector(x, y, z);
}
