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
        decodedFrame = 0;
        decoderEnded = false;
        publish(0, 0, true);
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
    playing = false;
    started = false;
    decoderEnded = false;
    publish(0, 0, true);
    buffer.reset();
}

void SoundSystem::setMP3Source(const String& name)
{
    if (isDisabled())
        return;
    bool exists = false;
    String path = makePath(name, "ogg", "music", &exists);
    if (!exists)
        fatalError(String("SoundSystem::setMP3Source - ") + fileNotFoundText(name, path, "music"));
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

double SoundSystem::measureMusic(const String& name)
{
    bool exists = false;
    const String path = makePath(name, "ogg", "music", &exists);
    if (!exists)
        return -1.0;
    wFile file;
    file.open(path, false);
    if (!file.isOpen())
        return -1.0;
    const unsigned size = file.size();
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
    file.read(bytes.get(), size);
    file.close();
    platform::OggDecoder decoder;
    if (!decoder.open(bytes.get(), size))
        return -1.0;
    const std::int64_t frames = decoder.getFrameCount();
    // Played at the output's rate, whatever the file says (as the clock counts it).
    return frames < 0 ? -1.0 : double(frames) / double(platform::SoundBuffer::kSampleRate);
}

void SoundSystem::setMusicData(const void* bytes, std::size_t size, const String& name)
{
    if (isDisabled())
        return;
    std::lock_guard<platform::CriticalSection> guard(soundLock);
    decoder.close();
    music.reset(new unsigned char[size ? size : 1]);
    if (size)
        std::memcpy(music.get(), bytes, size);
    musicSize = size;
    musicName = name;
    damageReported = false;
    // A stream that does not open plays as silence: the first fill finds no data.
    if (decoder.open(music.get(), size)) {
        if (decoder.getChannels() != 2 || decoder.getRate() != sampleRate)
            debugLine("SoundSystem::setMusicData", "music is not 44,100 Hz stereo; it will play at the wrong speed");
    } else {
        damageReported = true;
        debugLine("SoundSystem::setMusicData", name + ": cannot decode: " +
                                                   platform::OggDecoder::describe(decoder.lastError()) +
                                                   "; the music plays as silence");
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
    restartAt(0);
}

void SoundSystem::restartAt(std::int64_t frames)
{
    decodedFrame = frames;
    decoderEnded = false;
    fill(0, bufferLength);
    check(buffer->setCurrentPosition(0));
    positionBase = frames;
    currentCursor = previousCursor = lastCursor = 0;
    // A stream that gave nothing from here has ended already; otherwise it ends when its
    // last frame is heard (update).
    if (decoderEnded && decodedFrame <= frames)
        playing = false;
    if (paused) {
        publish(frames, platform::monotonicNanoseconds(), true);
        return;
    }
    started = true;
    check(buffer->play());
    // The new place reads at once; it moves on once the output plays it.
    std::int64_t atNs = 0;
    check(buffer->getCurrentPosition(nullptr, nullptr, &atNs));
    publish(frames, atNs, true);
}

void SoundSystem::publish(std::int64_t frames, std::int64_t atNs, bool restart)
{
    std::lock_guard<std::mutex> guard(publishLock);
    published.frames = frames;
    published.atNs = atNs;
    published.endFrame = decoderEnded ? decodedFrame : -1;
    if (restart)
        published.lastRead = frames;
}

std::int64_t SoundSystem::getPosition() const
{
    if (isDisabled() || !isLoaded() || !playing.load())
        return 0;
    if (paused.load())
        return savedPosition;
    const std::int64_t now = platform::monotonicNanoseconds();
    std::lock_guard<std::mutex> guard(publishLock);
    // Carried forward at the sample rate from the thread's last pass, but not further than
    // one pass interval (the output may have stalled) nor past the end of the music.
    const std::int64_t elapsed = std::min<std::int64_t>(now - published.atNs, std::int64_t(kRefillIntervalMs) * 1000000);
    std::int64_t position = published.frames + platform::SoundBuffer::framesIn(elapsed);
    if (published.endFrame >= 0)
        position = std::min(position, published.endFrame);
    // A pass that finds the output behind the forecast must not turn the clock back.
    position = std::max(position, published.lastRead);
    published.lastRead = position;
    return position;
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
    return buffer ? buffer->getVolume() : platform::SoundBuffer::kVolumeMax;
}

void SoundSystem::fill(int firstFrame, int frameCount)
{
    std::lock_guard<platform::CriticalSection> guard(soundLock);
    void* region1 = nullptr;
    void* region2 = nullptr;
    unsigned size1 = 0;
    unsigned size2 = 0;
    const unsigned offset = static_cast<unsigned>(firstFrame) * kBytesPerFrame;
    const unsigned bytes = static_cast<unsigned>(frameCount) * kBytesPerFrame;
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
    if (!paused && playing && !decoderEnded) {
        while (written < bytes) {
            if (!decoder.isOpen()) {
                decoderEnded = true;
                break;
            }
            const int room = static_cast<int>(std::min<unsigned>(bytes - written, 1u << 20));
            const long got = decoder.read(destination + written, room);
            // 0 is the end of the stream; a negative result is a damaged stream, which ends
            // the music there too rather than write anything it cannot vouch for.
            if (got <= 0 || got > room) {
                if (got < 0 && !damageReported) {
                    damageReported = true;
                    debugLine("SoundSystem::fill", musicName + ": cannot decode at frame " + String(int(decodedFrame)) +
                                                       ": " + platform::OggDecoder::describe(decoder.lastError()) +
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
    unsigned playBytes = 0;
    std::int64_t atNs = 0;
    if (!check(buffer->getCurrentPosition(&playBytes, nullptr, &atNs)))
        return;
    const int cursor = static_cast<int>(playBytes / kBytesPerFrame);
    if (cursor < previousCursor)
        positionBase += bufferLength;
    currentCursor = cursor;
    previousCursor = cursor;
    const std::int64_t position = positionBase + currentCursor;
    if (playing && !paused) {
        // The music has ended when its last frame has been heard, not when it was decoded.
        if (decoderEnded && position >= decodedFrame)
            playing = false;
        else
            publish(position, atNs, false);
    }

    if (cursor > kHalfFrames && lastCursor <= kHalfFrames)
        fill(0, kHalfFrames);
    else if (cursor <= kHalfFrames && lastCursor > kHalfFrames)
        fill(kHalfFrames, kHalfFrames);
    lastCursor = cursor;
}
