#include "app/SoundSystem.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/wFile.h"
#include "platform/os/Clock.h"

#include <algorithm>
#include <cstring>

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
        paused = true;
        playing = false;
        started = false;
        positionBase = 0;
        currentCursor = previousCursor = lastCursor = 0;
        publishedPosition = 0;
    }
    // The primary format is fixed by the buffer: 16-bit stereo at 44,100 Hz.
    buffer = std::make_unique<platform::SoundBuffer>(bufferFrames * bytesPerFrame, useDevice && !disabled);
    bufferLength = bufferFrames;
    sampleRate = platform::SoundBuffer::sampleRate;
    wakeEvent.reset();
    quitThread = false;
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
    playing = false;
    started = false;
    publishedPosition = 0;
    buffer.reset();
}

void SoundSystem::setMP3Source(const String& name)
{
    if (isDisabled())
        return;
    bool exists = false;
    String path = makePath(name, "ogg", "music", &exists);
    if (!exists)
        fatalError((String("SoundSystem::setMP3Source - file not found:") + name).getCString());
    wFile file;
    file.open(path, false);
    if (!file.isOpen())
        return;
    const unsigned size = file.size();
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
    file.read(bytes.get(), size);
    file.close();
    setMusicData(bytes.get(), size);
}

void SoundSystem::setMusicData(const void* bytes, std::size_t size)
{
    if (isDisabled())
        return;
    std::lock_guard<platform::CriticalSection> guard(soundLock);
    decoder.close();
    music.reset(new unsigned char[size ? size : 1]);
    if (size)
        std::memcpy(music.get(), bytes, size);
    musicSize = size;
    // A stream that does not open plays as silence: the first fill finds no data.
    if (decoder.open(music.get(), size)) {
        if (decoder.getChannels() != 2 || decoder.getRate() != sampleRate)
            debugLine("SoundSystem::setMusicData", "music is not 44,100 Hz stereo; it will play at the wrong speed");
    }
    playing = false;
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
    fill(0, bufferLength);
    positionBase = 0;
    currentCursor = previousCursor = lastCursor = 0;
    publishedPosition = 0;
    check(buffer->setCurrentPosition(0));
    started = true;
    check(buffer->play());
}

std::int64_t SoundSystem::getPosition() const
{
    if (isDisabled() || !isLoaded() || !playing.load())
        return 0;
    if (paused.load())
        return savedPosition;
    // One atomic value: base and cursor were combined under the sound lock.
    return publishedPosition.load();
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
    fill(0, bufferLength);
    check(buffer->setCurrentPosition(0));
    positionBase = frames;
    currentCursor = previousCursor = lastCursor = 0;
    publishedPosition = frames;
    if (!paused) {
        started = true;
        check(buffer->play());
    }
}

void SoundSystem::setPaused(bool pause)
{
    if (isDisabled() || !buffer)
        return;
    if (pause) {
        if (!isLoaded() || !playing)
            savedPosition = 0;
        else if (!paused)
            savedPosition = getPosition();
        paused = true;
        check(buffer->stop());
    } else {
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
    return buffer ? buffer->getVolume() : platform::SoundBuffer::volumeMax;
}

void SoundSystem::fill(int firstFrame, int frameCount)
{
    std::lock_guard<platform::CriticalSection> guard(soundLock);
    void* region1 = nullptr;
    void* region2 = nullptr;
    unsigned size1 = 0;
    unsigned size2 = 0;
    const unsigned offset = static_cast<unsigned>(firstFrame) * bytesPerFrame;
    const unsigned bytes = static_cast<unsigned>(frameCount) * bytesPerFrame;
    bool locked = buffer->lock(offset, bytes, &region1, &size1, &region2, &size2);
    for (int attempt = 0; attempt < 100 && !locked; ++attempt) {
        platform::sleepMs(1);
        locked = buffer->lock(offset, bytes, &region1, &size1, &region2, &size2);
    }
    if (!check(locked))
        return;
    decodeInto(static_cast<unsigned char*>(region1), size1);
    if (region2)
        decodeInto(static_cast<unsigned char*>(region2), size2);
    check(buffer->unlock(region1, size1, region2, size2));
}

void SoundSystem::decodeInto(unsigned char* destination, unsigned bytes)
{
    unsigned written = 0;
    if (!paused && playing) {
        while (written < bytes) {
            if (!decoder.isOpen()) {
                playing = false;
                break;
            }
            const int room = static_cast<int>(std::min<unsigned>(bytes - written, 1u << 20));
            const long got = decoder.read(destination + written, room);
            // 0 is the end of the stream; a negative result is a damaged stream, which ends
            // the music too rather than write anything it cannot vouch for.
            if (got <= 0 || got > room) {
                playing = false;
                break;
            }
            written += static_cast<unsigned>(got);
        }
    }
    // Silence after the end, so the ring never replays stale music.
    if (written < bytes)
        std::memset(destination + written, 0, bytes - written);
}

void SoundSystem::threadLoop()
{
    while (!quitThread.load()) {
        wakeEvent.wait(refillIntervalMs);
        if (quitThread.load())
            break;
        pollCursor();
    }
}

void SoundSystem::pollCursor()
{
    std::lock_guard<platform::CriticalSection> guard(soundLock);
    if (!buffer || !started)
        return;
    unsigned playBytes = 0;
    unsigned writeBytes = 0;
    if (!check(buffer->getCurrentPosition(&playBytes, &writeBytes)))
        return;
    const int cursor = static_cast<int>(playBytes / bytesPerFrame);
    if (cursor < previousCursor)
        positionBase += bufferLength;
    currentCursor = cursor;
    previousCursor = cursor;
    publishedPosition = positionBase + currentCursor;

    if (cursor > halfFrames && lastCursor <= halfFrames)
        fill(0, halfFrames);
    else if (cursor <= halfFrames && lastCursor > halfFrames)
        fill(halfFrames, halfFrames);
    lastCursor = cursor;
}
