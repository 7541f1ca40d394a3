#include "app/SoundSystem.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/wFile.h"
#include "platform/audio/RateScale.h"
#include "platform/os/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

SoundSystem soundSystem;

SoundSystem::SoundSystem() = default;

SoundSystem::~SoundSystem()
{
    shutdown();
}

int SoundSystem::getDriverCount()
{
    return 2;
}

const char* SoundSystem::getDriverName(int i)
{
    return i == 0 ? "NoSound" : "OGGVORBIS - DirectSound";
}

void SoundSystem::selectDriver(int i)
{
    if (i == 0) {
        disabled = true;
    } else {
        disabled = false;
        playing = false;
    }
}

bool SoundSystem::check(bool ok)
{
    if (!ok)
        fatalError("SoundError unknownError");
    return ok;
}

void SoundSystem::init(platform::HWND windowHandle)
{
    window = windowHandle;
    if (thread.isRunning()) {
        debugLine("SoundSystem::init", "already running");
        return;
    }
    {
        std::lock_guard<platform::CriticalSection> guard(soundLock);
        decoder.close();
        music.reset();
        musicSize = 0;
        loaded = false;
        musicCheck = MusicCheck();
        paused = true;
        playing = false;
        started = false;
        filledTo = 0;
        decodedFrame = 0;
        decoderEnded = false;
        updateClockEnd();
    }
    // The primary format is fixed by the buffer: 16-bit stereo at 44,100 Hz.
    const unsigned bytes = kBufferFrames * kBytesPerFrame;
    if (testOutput)
        buffer = std::make_unique<platform::SoundBuffer>(bytes, platform::SoundBuffer::TestDevice{testQueueFrames});
    else
        buffer = std::make_unique<platform::SoundBuffer>(bytes, useDevice && !disabled);
    // Asked for and not there: the run goes on without sound, and the user hears why not.
    if (!buffer->deviceFailure().empty())
        userWarning(String("SoundSystem::init - no audio device, playing silently (") +
                    buffer->deviceFailure().c_str() + ")");
    bufferLength = kBufferFrames;
    sampleRate = platform::SoundBuffer::kSampleRate;
    decoded.assign(bytes, 0);
    wakeEvent.reset();
    quitThread = false;
    if (!testOutput)
        check(thread.start([this] { threadLoop(); }));
}

void SoundSystem::shutdown()
{
    quitThread = true;
    wakeEvent.set();
    thread.join();
    std::lock_guard<platform::CriticalSection> guard(soundLock);
    if (buffer)
        buffer->stop();
    decoder.close();
    music.reset();
    musicSize = 0;
    loaded = false;
    playing = false;
    started = false;
    decoderEnded = false;
    updateClockEnd();
    buffer.reset();
}

void SoundSystem::setMP3Source(const String& name)
{
    if (isDisabled())
        return;
    bool exists = false;
    String path = makePath(name, "ogg", "music", &exists);
    if (!exists) {
        // The design's own line for a file that is not there; a folder, or a file that cannot
        // be read, in its place is named as the other music lines name the music.
        const bool absent = unreadableCause(path) == kFileAbsent;
        fatalError(String(absent ? "SoundSystem::setMP3Source - " : "music: ") + fileNotFoundText(name, path, "music"));
    }
    wFile file;
    file.open(path, false);
    if (!file.isOpen())
        return;
    const unsigned size = file.size();
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
    file.read(bytes.get(), size);
    file.close();
    setMusicData(bytes.get(), size, path);
}

MusicCheck SoundSystem::checkMusicFile(const String& name)
{
    bool exists = false;
    const String path = makePath(name, "ogg", "music", &exists);
    MusicCheck check;
    if (!exists)
        return check;
    wFile file;
    file.open(path, false);
    if (!file.isOpen())
        return check;
    const unsigned size = file.size();
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
    file.read(bytes.get(), size);
    file.close();
    check = MusicCheck::of(bytes.get(), size);
    check.file = path;
    return check;
}

void SoundSystem::setMusicData(const void* bytes, std::size_t size, const String& name)
{
    if (isDisabled())
        return;
    // Read through before it plays: what cannot be played, and where it stops, is known from
    // the start (a few tenths of a second for minutes of music).
    MusicCheck check = MusicCheck::of(static_cast<const unsigned char*>(bytes), size);
    check.file = name;
    std::lock_guard<platform::CriticalSection> guard(soundLock);
    decoder.close();
    music.reset(new unsigned char[size ? size : 1]);
    if (size)
        std::memcpy(music.get(), bytes, size);
    musicSize = size;
    loaded = true;
    musicName = name;
    musicCheck = check;
    damageReported = false;
    // What cannot be played stays closed and plays as silence; the caller tells the user.
    if (check.playable())
        decoder.open(music.get(), size);
    playing = false;
    updateClockEnd();
}

void SoundSystem::play()
{
    if (isDisabled() || !isLoaded() || !buffer)
        return;
    std::lock_guard<platform::CriticalSection> guard(soundLock);
    // Restarting: nothing may read the ring while all of it is rewritten.
    buffer->stop();
    paused = false;
    playing = true;
    if (decoder.isOpen() && decoder.tell() != 0)
        decoder.seek(0);
    restartAt(0);
}

void SoundSystem::restartAt(std::int64_t frames)
{
    decodedFrame = frames;
    decoderEnded = false;
    {
        // Frames count from here on: what the ring held for the old count plays no more. The
        // device's count and the frame it counts from change at once for a reader.
        std::lock_guard<std::mutex> guard(clockLock);
        check(buffer->setCurrentPosition(0));
        clockSpan.origin = frames;
    }
    fill(0, bufferLength);
    filledTo = bufferLength;
    // A stream that gave nothing from here has ended already; otherwise it ends when its
    // last frame is heard (update).
    if (decoderEnded && decodedFrame <= frames)
        playing = false;
    updateClockEnd();
    if (paused)
        return;
    started = true;
    // The new place reads at once; it moves on once the output plays it.
    check(buffer->play());
}

std::int64_t SoundSystem::checkedEnd() const
{
    return platform::framesOfSeconds(musicCheck.seconds, sampleRate);
}

void SoundSystem::updateClockEnd()
{
    // Known from the music's check before the decoder gets there, so a clock read while the
    // thread is late stops at the end too.
    std::int64_t end = -1;
    if (loaded && musicCheck.playable())
        end = checkedEnd();
    if (decoderEnded)
        end = end < 0 ? decodedFrame : std::min(end, decodedFrame);
    std::lock_guard<std::mutex> guard(clockLock);
    clockSpan.end = end;
}

std::int64_t SoundSystem::getPosition() const
{
    if (isDisabled() || !isLoaded() || !playing.load())
        return 0;
    if (paused.load())
        return savedPosition;
    std::lock_guard<std::mutex> guard(clockLock);
    if (!buffer)
        return clockSpan.origin;
    // The device's own count, read now: what it has taken since the (re)start less what it
    // still holds, carried on from its last hand-over for at most that hand-over's length (so
    // it never falls). The refill thread has no part in it: a late refill is heard as silence
    // while the picture goes on.
    const std::int64_t position = clockSpan.origin + buffer->progress().heard;
    return clockSpan.end >= 0 ? std::min(position, clockSpan.end) : position;
}

void SoundSystem::setPosition(std::int64_t frames)
{
    if (!buffer)
        return;
    // The music starts at frame 0; a position before it would put the clock behind what
    // is heard.
    frames = std::max<std::int64_t>(frames, 0);
    std::lock_guard<platform::CriticalSection> guard(soundLock);
    if (paused)
        savedPosition = frames;
    else
        check(buffer->stop());
    // A position the music does not have (past its end) ends it like reaching the end
    // would; otherwise the decoder would go on from where it stood while the clock jumps.
    if (decoder.isOpen() && !decoder.seek(frames) && !paused)
        playing = false;
    restartAt(frames);
}

void SoundSystem::setPaused(bool pause)
{
    if (isDisabled() || !buffer)
        return;
    if (pause) {
        std::lock_guard<platform::CriticalSection> guard(soundLock);
        if (!isLoaded() || !playing)
            savedPosition = 0;
        else if (!paused)
            savedPosition = getPosition();
        paused = true;
        check(buffer->stop());
    } else {
        // Under the sound lock, as every write of it: the refill thread sees playback resumed
        // only together with the restart at the saved position.
        std::lock_guard<platform::CriticalSection> guard(soundLock);
        paused = false;
        setPosition(savedPosition);
    }
}

void SoundSystem::skip(std::int64_t frames)
{
    if (isDisabled() || !isLoaded() || !playing)
        return;
    setPosition(std::max<std::int64_t>(getPosition() + frames, 0));
}

void SoundSystem::setVolume(float v)
{
    if (buffer)
        check(buffer->setVolume(static_cast<long>(v * 10000.0f - 10000.0f)));
}

long SoundSystem::getVolume() const
{
    return buffer ? buffer->getVolume() : platform::SoundBuffer::kVolumeMax;
}

void SoundSystem::fill(std::int64_t fromFrame, int frameCount)
{
    std::lock_guard<platform::CriticalSection> guard(soundLock);
    const unsigned bytes = static_cast<unsigned>(frameCount) * kBytesPerFrame;
    if (!check(frameCount > 0 && bytes <= decoded.size()))
        return;
    skipTo(clockSpan.origin + fromFrame);
    // Decoded apart, then copied in at once: the device's reads wait only for the copy.
    decodeInto(decoded.data(), bytes);
    check(buffer->writeFrames(fromFrame, decoded.data(), static_cast<unsigned>(frameCount)));
}

void SoundSystem::skipTo(std::int64_t musicFrame)
{
    if (musicFrame <= decodedFrame || paused || !playing || decoderEnded || !decoder.isOpen())
        return;
    // Not past where the music stops (its end, or where it cannot be decoded on): it ends
    // there as it would have had it been played through.
    const std::int64_t end = checkedEnd();
    if (musicFrame < end && decoder.seek(musicFrame)) {
        decodedFrame = musicFrame;
        return;
    }
    decoderEnded = true;
    decodedFrame = std::max(decodedFrame, std::min(end, musicFrame));
}

void SoundSystem::decodeInto(unsigned char* destination, unsigned bytes)
{
    unsigned written = 0;
    // Music that cannot be played is silence without an end: the clock runs on as it plays.
    if (!paused && playing && !decoderEnded && decoder.isOpen()) {
        while (written < bytes) {
            const int room = static_cast<int>(std::min<unsigned>(bytes - written, 1u << 20));
            const long got = decoder.read(destination + written, room);
            // 0 is the end of the stream; a negative result is a damaged stream, which ends
            // the music there too rather than write anything it cannot vouch for.
            if (got <= 0 || got > room) {
                if (got < 0 && !damageReported) {
                    damageReported = true;
                    char at[32];
                    std::snprintf(at, sizeof at, "%.2f s",
                                  double(decodedFrame + written / kBytesPerFrame) / double(sampleRate));
                    debugLine("SoundSystem::fill", musicName + ": cannot decode at " + at + ": " +
                                                       platform::MusicStream::describe(decoder.lastError()) +
                                                       "; silence from there");
                }
                decoderEnded = true;
                break;
            }
            written += static_cast<unsigned>(got);
        }
        decodedFrame += written / kBytesPerFrame;
    }
    // Silence after the end, so the ring never replays stale music.
    if (written < bytes)
        std::memset(destination + written, 0, bytes - written);
}

void SoundSystem::threadLoop()
{
    platform::Thread::nameCallingThread(kThreadName);
    // Ahead of ordinary work where the system grants it; a refill that still comes late is
    // heard as silence, not as music heard before.
    const std::string refused = platform::Thread::raiseCallingThreadPriority();
    if (!refused.empty())
        debugLine("SoundSystem::threadLoop", String("the sound thread's ") + refused.c_str());
    while (!quitThread.load()) {
        wakeEvent.wait(kPollIntervalMs);
        if (quitThread.load())
            break;
        update();
        ++passCount;
    }
}

void SoundSystem::update()
{
    std::lock_guard<platform::CriticalSection> guard(soundLock);
    if (!buffer || !started)
        return;
    const platform::SoundBuffer::Progress progress = buffer->progress();
    const std::int64_t position = clockSpan.origin + progress.heard;
    // The music has ended when its last frame has been heard, not when it was decoded.
    if (playing && !paused && decoderEnded && position >= decodedFrame)
        playing = false;

    // The ring holds the half the device reads and the one after it: once the device has
    // read a half, that half takes the music after the other. A pass that comes late fills
    // from the frame the device reads next; what it read meanwhile the ring did not hold for
    // it, and it played silence there.
    const std::int64_t wanted = (progress.handedOver / kHalfFrames + 2) * kHalfFrames;
    if (filledTo < wanted) {
        const std::int64_t from = std::max(filledTo, progress.handedOver);
        const bool endedBefore = decoderEnded;
        fill(from, static_cast<int>(wanted - from));
        filledTo = wanted;
        if (decoderEnded != endedBefore)
            updateClockEnd();
    }
}
