#pragma once

#include "core/Color.h"
#include "core/String.h"
#include "core/Vector.h"

class ASCommand;
class Remix;
class RemixImageContainer;
class RemixMatrixRouter;
class RemixScene;

// What a command handler reads: its parameters by 0-based index (numbers, numbers made whole,
// texts) and the scene, image layer or matrix router a parameter names on the running remix.
// A number that names nothing gives null (or -1 for a router number), and the handler skips
// what needed it; so does a count past its limit. The first such miss of each command is
// written to the debug output with the command's line, the later ones are not, as the full
// dispatch runs every command on every frame.
class RemixCommandArgs {
public:
    explicit RemixCommandArgs(const ASCommand* command);

    // The running remix (currentRemix), or null.
    Remix* remix() const;

    // Parameter i as written; another type is the accessor's fatal report.
    float number(int i) const;
    // int(v + 0.5), truncated toward zero: the form of scene, router, layer and fader numbers.
    int rounded(int i) const;
    // int(v), truncated toward zero.
    int truncated(int i) const;
    // The text of a string parameter without its '&'.
    String text(int i) const;
    // lerp between parameters a and b (a read first).
    float lerp(int a, int b, float t) const;
    // Six parameters from `first` on, written r0 g0 b0 r1 g1 b1: each channel's lerp.
    Vector lerpRgb(int first, float t) const;
    // The same as a colour of that alpha.
    Color lerpColor(int first, float t, float alpha = 1.0f) const;
    // Six parameters from `first` on, written in pairs x0 x1 y0 y1 z0 z1: each pair's lerp.
    Vector lerpPairs(int first, float t) const;

    // The loaded scene, image layer or matrix router that parameter i names (rounded).
    RemixScene* scene(int i) const;
    RemixImageContainer* layer(int i) const;
    RemixMatrixRouter* router(int i) const;
    // The router number parameter i names (rounded), or -1 when there is no such router.
    int routerNumber(int i) const;

    // Whether a count or number that sizes an array or a loop lies within -limit..limit; one
    // beyond is reported once ("<what> <value> beyond <limit>"), and the caller skips the
    // command, as it skips one naming no scene: one oversized number must not stall the frames
    // or exhaust the memory.
    bool withinLimit(int value, int limit, const char* what) const;

    // A count held to -limit..limit where the command can act with the limit itself; one
    // beyond is reported once ("<what> <value> beyond <limit>, held at <limit>").
    int clampedToLimit(int value, int limit, const char* what) const;

    // Writes "line <n>: <command>: <what>, skipped" once per command of the script.
    void reportOnce(const String& what) const;

    // a + (b - a) * t.
    static float lerp(float a, float b, float t) { return a + (b - a) * t; }
    // The window of the update-only commands: they act for 0 < t < 1 and take their else
    // branch at the start (t = 0) and the end (t = 1). The test is t <= 0, then t >= 1, so a
    // NaN counts as inside.
    static bool inWindow(float t) { return !(t <= 0.0f) && !(t >= 1.0f); }
    // An alpha-test reference from..to (0..1) at t, as 0..255 truncated (no rounding).
    static int alphaReferenceBetween(float from, float to, float t);
    // Forgets which commands were reported (a script read again numbers them anew).
    static void forgetReports();

private:
    // Writes "line <n>: <command>: <text>" once per command of the script.
    void noteOnce(const String& text) const;

    const ASCommand* command;
};
