#pragma once

namespace platform {

// The ALSA library writes its errors to stderr ("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate)
// Unknown PCM default"), eight lines on a machine without a sound card. Routed here, they go
// to the debug output (the log) instead; the engine says on the terminal, in one line of its
// own, what they mean for the run. Called before anything opens a sound or MIDI device (SDL's
// audio and RtMidi use the same library); once is enough, more is harmless.
void routeAlsaMessagesToLog();

} // namespace platform
