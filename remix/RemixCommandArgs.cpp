/*
 * Reads one script command's parameters for its handler, and turns numbers into the running
 * remix's scenes, image layers and matrix routers. Every parameter read goes through
 * AktionsSkript's accessors. Every miss goes through AktionsSkript::reportOnce, keyed by the
 * command, so a command run on every frame writes its message only once. A miss is a missing
 * remix, nothing loaded under a number, or a count beyond its limit.
 */
#include "remix/RemixCommandArgs.h"

#include "core/Debug.h"
#include "remix/AktionsSkript.h"
#include "remix/Remix.h"
#include "remix/ScriptNumber.h"

#include <string>

RemixCommandArgs::RemixCommandArgs(const ASCommand* command) : command(command) {}

Remix* RemixCommandArgs::remix() const
{
    return currentRemix;
}

float RemixCommandArgs::number(int i) const
{
    return AktionsSkript::getParameterFloat(*command, i);
}

int RemixCommandArgs::rounded(int i) const
{
    return ScriptNumber::rounded(number(i));
}

int RemixCommandArgs::truncated(int i) const
{
    return ScriptNumber::truncated(double(number(i)));
}

float RemixCommandArgs::lerp(int a, int b, float t) const
{
    const float from = number(a);
    const float to = number(b);
    // Both parameters are read first, then the static float overload mixes them; the int arguments
    // here pick this member overload.
    return lerp(from, to, t);
}

Vector RemixCommandArgs::lerpRgb(int first, float t) const
{
    // Channel k pairs parameter first + k with first + k + 3; for example, with first = 2, red
    // mixes parameters 2 and 5.
    const float r = lerp(first, first + 3, t);
    const float g = lerp(first + 1, first + 4, t);
    const float b = lerp(first + 2, first + 5, t);
    return Vector(r, g, b);
}

Color RemixCommandArgs::lerpColor(int first, float t, float alpha) const
{
    const Vector c = lerpRgb(first, t);
    return Color(c.x, c.y, c.z, alpha);
}

Vector RemixCommandArgs::lerpPairs(int first, float t) const
{
    // Here the ends of each axis sit side by side; for example, with first = 0, parameters 0 10
    // and t = 0.5 give x = 5.
    const float x = lerp(first, first + 1, t);
    const float y = lerp(first + 2, first + 3, t);
    const float z = lerp(first + 4, first + 5, t);
    return Vector(x, y, z);
}

String RemixCommandArgs::text(int i) const
{
    return AktionsSkript::getParameterString(*command, i);
}

RemixScene* RemixCommandArgs::scene(int i) const
{
    const int n = rounded(i);
    // With no running remix the result is null and is reported like an unloaded number.
    RemixScene* found = currentRemix ? currentRemix->getScene(n) : nullptr;
    if (!found)
        reportOnce(String("no scene ") + n);
    return found;
}

RemixImageContainer* RemixCommandArgs::layer(int i) const
{
    const int n = rounded(i);
    RemixImageContainer* found = currentRemix ? currentRemix->getImageContainer(n) : nullptr;
    if (!found)
        reportOnce(String("no image layer ") + n);
    return found;
}

int RemixCommandArgs::routerNumber(int i) const
{
    const int n = rounded(i);
    // With no remix the count is 0, so every n fails the range test, and the short-circuit never
    // reads matrixRouters through the null remix.
    const int count = currentRemix ? currentRemix->matrixRouters.getSize() : 0;
    if (n < 0 || n >= count || !currentRemix->matrixRouters[n]) {
        reportOnce(String("no matrix router ") + n);
        return -1;
    }
    return n;
}

RemixMatrixRouter* RemixCommandArgs::router(int i) const
{
    const int n = routerNumber(i);
    // A miss was already reported by routerNumber; -1 becomes null without a second message.
    return n < 0 ? nullptr : currentRemix->matrixRouters[n].get();
}

bool RemixCommandArgs::withinLimit(int value, int limit, const char* what) const
{
    // Both ends are inclusive: limit 1000 accepts -1000..1000, and 1001 is reported and refused.
    if (value >= -limit && value <= limit)
        return true;
    reportOnce(String(what) + " " + value + " beyond " + limit);
    return false;
}

int RemixCommandArgs::clampedToLimit(int value, int limit, const char* what) const
{
    if (value >= -limit && value <= limit)
        return value;
    // For example, value -1500 with limit 1000 is held at -1000.
    const int held = value < 0 ? -limit : limit;
    noteOnce(String(what) + " " + value + " beyond " + limit + ", held at " + held);
    return held;
}

void RemixCommandArgs::reportOnce(const String& what) const
{
    // ", skipped" marks misses that stop the handler; clampedToLimit calls noteOnce directly
    // because the command goes on.
    noteOnce(what + ", skipped");
}

void RemixCommandArgs::noteOnce(const String& text) const
{
    AktionsSkript::reportOnce(*command, text);
}

int RemixCommandArgs::alphaReferenceBetween(float from, float to, float t)
{
    // Works in double and truncates; for example, from 0 to 1 at t = 0.5 gives 127.5, which
    // becomes 127.
    const double a = double(from) * 255.0;
    const double b = double(to) * 255.0;
    return ScriptNumber::truncated(a + (b - a) * double(t));
}

void RemixCommandArgs::forgetReports()
{
    AktionsSkript::forgetReports();
}
