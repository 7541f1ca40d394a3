/*
 * Turns key events into playback controls. One file-level KeyState holds Shift and, per key group,
 * whether the last event was a release. freshPress uses it to tell a new press from key repeat.
 * Unless the revision is 2, only T does anything. Otherwise keys drive markers, seeking and the
 * shuttle through the helpers below.
 */
#include "remix/Remix.h"

// The remix's key map: seeks, the seek speed, reset and reload, markers (set, jump, nudge,
// clear), pause, the tape shuttle, the volume and the info line.

#include "platform/win/VirtualKeys.h"
#include "remix/RemixMarkers.h"
#include "render/EngineContext.h"

namespace {

// One keyboard for every remix: Shift and whether the last event of each key group was a
// release (a press after one is a fresh press; repeats are not).
struct KeyState {
    bool shiftHeld = false;
    bool digitReleased = true;
    bool zeroReleased = true;
    bool pauseReleased = true;
};
KeyState keys;

constexpr unsigned kF5 = 0x74;
constexpr unsigned kF6 = 0x75;

// Records the event in its group and tells whether it is a fresh press.
bool freshPress(bool& lastWasRelease, bool released)
{
    // Example: a press after a release gives true. A repeated press finds lastWasRelease false and
    // gives false, and the next release sets it true again.
    const bool fresh = !released && lastWasRelease;
    lastWasRelease = released;
    return fresh;
}

} // namespace

void Remix::resetKeyState()
{
    keys = KeyState();
}

void Remix::onKey(int virtualKey, bool released)
{
    using namespace platform;
    const unsigned key = unsigned(virtualKey);
    if (revision != 2) {
        if (key == 'T' && !released)
            showInfo = !showInfo;
        return;
    }
    if (key >= '1' && key <= '9') {
        // Digits 1..9 map to marker slots 0..8.
        const int slot = int(key - '1');
        const bool fresh = freshPress(keys.digitReleased, released);
        // Without Shift, the slot is queued on release. With Shift, the music position is stored,
        // once per fresh press.
        if (!keys.shiftHeld) {
            if (released)
                pendingMarker = slot;
        } else if (fresh) {
            markers[slot] = music->getPosition();
        }
        return;
    }
    if (key >= VK_F1 && key <= VK_F4) {
        // F1..F4 have consecutive codes, so they index seekSteps 0..3.
        seekStep = seekSteps[key - VK_F1];
        return;
    }
    switch (key) {
    case VK_SHIFT:
        keys.shiftHeld = !released;
        break;
    case VK_PRIOR:
        seekForward = !released;
        break;
    case VK_NEXT:
        seekBackward = !released;
        break;
    case VK_HOME:
        seekToStart = !released;
        break;
    case 'S':
        if (!released) {
            soundOn = !soundOn;
            music->setVolume(soundOn ? 1.0f : 0.0f);
        }
        break;
    case kF5:
    case kF6:
        // F5 passes reload true, so loadScript also runs after the restart. F6 only restarts.
        restartScript(key == kF5);
        break;
    case '0':
        if (freshPress(keys.zeroReleased, released)) {
            // The double modulo keeps the slot in 0..MARKER_COUNT-1 even for a negative
            // lastMarker. Example with 10: 9 gives 0, and -1 gives 0.
            lastMarker = ((lastMarker + 1) % MARKER_COUNT + MARKER_COUNT) % MARKER_COUNT;
            markers[lastMarker] = music->getPosition();
        }
        break;
    case 'N':
    case 'M':
        // With Shift, the press nudges the nearest marker. Without Shift, the release jumps, M
        // forward and N backward.
        if (keys.shiftHeld && !released)
            nudgeMarker(key == 'M');
        else if (!keys.shiftHeld && released)
            jumpToMarker(key == 'M');
        break;
    case VK_SPACE:
    case 'K':
        // Either pause key resets the shuttle speed. Pause toggles once per fresh press.
        shuttleSpeed = 0;
        if (freshPress(keys.pauseReleased, released))
            music->setPaused(!music->isPaused());
        break;
    case 'L':
        shuttle(int(key), released);
        seekForward = !released;
        break;
    case 'J':
        shuttle(int(key), released);
        seekBackward = !released;
        break;
    case 'X':
        if (released)
            markers[RemixMarkers::nearest(markers, MARKER_COUNT, music->getPosition())] = 0;
        break;
    case 'T':
        if (!released)
            showInfo = !showInfo;
        break;
    default:
        break;
    }
}

void Remix::restartScript(bool reload)
{
    // Before rereading the script, the first kResetFaderCount engine faders go to 0, the notes are
    // dropped and every command restarts at time 0.
    for (int i = 0; i < kResetFaderCount; ++i)
        engineContext.setFader(i, 0.0f);
    notes.clear();
    startAllCommands(0.0f);
    if (script)
        script->read();
    if (reload)
        loadScript();
}

void Remix::nudgeMarker(bool later)
{
    // Only the ten slots the digit keys reach.
    const int slot = RemixMarkers::nearest(markers, 10, music->getPosition());
    // The nearest marker moves by kNudge in position units, is queued as pending and stops
    // flashing.
    markers[slot] += later ? RemixMarkers::kNudge : -RemixMarkers::kNudge;
    pendingMarker = slot;
    markerFlash[slot] = 0;
}

void Remix::jumpToMarker(bool forward)
{
    const std::int64_t p = music->getPosition();
    const int target = forward ? RemixMarkers::next(markers, MARKER_COUNT, p)
                               : RemixMarkers::previous(markers, MARKER_COUNT, p);
    pendingMarker = target;
    // The target marker is queued and flashed for kMarkerFlashFrames.
    markerFlash[target] = kMarkerFlashFrames;
}

void Remix::shuttle(int key, bool released)
{
    if (shuttleKey != key) {
        shuttleKey = key;
        shuttleSpeed = 0;
    }
    // Speed is clamped to 0..3 to index seekSteps. Each release raises it, and switching keys
    // restarts at 0. Example: pressing L, releasing and pressing again gives seekSteps[0], then
    // seekSteps[1].
    shuttleSpeed = shuttleSpeed < 0 ? 0 : (shuttleSpeed > 3 ? 3 : shuttleSpeed);
    seekStep = seekSteps[shuttleSpeed];
    if (released)
        ++shuttleSpeed;
}
