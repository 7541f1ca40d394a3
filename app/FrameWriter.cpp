/*
 * Scales each drawn frame into a reused picture and saves it as a numbered JPEG, either inside
 * write or on a worker thread fed through a queue. write takes a spare picture, fills it and
 * queues it. run takes the queued frames in order, saves them and returns their pictures to the
 * spare list. One mutex guards the queue, the spares, the counters and the failure state, and the
 * condition variable wakes both sides after each change. The first failure stops all later writing
 * and is kept for takeFailure.
 */
#include "app/FrameWriter.h"

#include "core/FileIO.h"
#include "platform/os/StopSignals.h"

#include <algorithm>
#include <string>
#include <utility>

FrameWriter::FrameWriter(const FrameWriterDesc& settings) : desc(settings), resolvedPrefix(resolvePrefix(desc.prefix))
{
    const int control = findControlCharacter(desc.prefix);
    if (control >= 0) {
        const int byte = static_cast<unsigned char>(desc.prefix.getCString()[control]);
        // The byte and its position go into the failure text, and no pictures are made, so isReady
        // reports false.
        fail(String("FrameWriter - the prefix holds a control character (byte ") + byte + " at " + control +
             "): no frame is written");
        return;
    }
    // Made once, here: a picture of a frame's size made in the middle of the run would be
    // mapped and faulted in page by page.
    const int pictures = desc.queueLength > 0 ? desc.queueLength : 1;
    for (int i = 0; i < pictures; ++i) {
        std::unique_ptr<Image> picture(new Image());
        picture->allocate(desc.width, desc.height);
        if (picture->isEmpty()) {
            fail(String("FrameWriter - no memory for the frames (") + desc.width + " x " + desc.height + ")");
            return;
        }
        spare.push_back(std::move(picture));
        ++counters.picturesMade;
    }
    // If the thread cannot start, queueLength becomes 0 and write saves each frame itself; the
    // pictures already made stay as spares.
    if (desc.queueLength > 0 && !worker.start([this] { run(); }))
        desc.queueLength = 0;
}

int FrameWriter::findControlCharacter(const String& text)
{
    const char* c = text.getCString();
    for (int i = 0; i < text.getLength(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(c[i]);
        // Only bytes 0 to 31 and 127 match; bytes from 128 up, as in UTF-8 names, pass.
        if (byte < 0x20 || byte == 0x7F)
            return i;
    }
    return -1;
}

bool FrameWriter::isReady() const
{
    std::lock_guard<std::mutex> guard(lock);
    return !failed;
}

FrameWriter::~FrameWriter()
{
    if (worker.isRunning()) {
        {
            std::lock_guard<std::mutex> guard(lock);
            // stopping is set under the lock so that run's wait predicate sees it. run returns
            // only once the queue is also empty, so the join waits for every queued frame.
            stopping = true;
        }
        changed.notify_all();
        worker.join();
    }
}

String FrameWriter::resolvePrefix(const String& prefix)
{
    const std::string text = normalizeSeparators(prefix).getCString();
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos)
        return text.c_str();
    // Only the folder part, up to and including the last slash, goes through resolveFilePath; the
    // file stem is appended as written. For "out/shot", "out/" is resolved and "shot" is added. A
    // prefix without a slash is kept as normalized.
    return resolveFilePath(text.substr(0, slash + 1).c_str()) + text.substr(slash + 1).c_str();
}

String FrameWriter::frameFileName(const String& prefix, int n)
{
    String name = prefix;
    const int divisors[] = {10000, 1000, 100, 10, 1};
    // The digits go from most to least significant: 7 gives 00007, and 123456 wraps to 23456.
    for (int d : divisors)
        name += char('0' + (n / d) % 10);
    return name;
}

void FrameWriter::write(int n, const Image& picture)
{
    std::unique_ptr<Image> frame;
    {
        std::unique_lock<std::mutex> guard(lock);
        if (failed)
            return;
        const auto hasRoom = [this] {
            // There is room when queued and in-flight frames together are below queueLength, and
            // always when there is no queue. A failure also ends the wait, so the caller can
            // return.
            return failed || int(queued.size()) + inFlight < desc.queueLength || desc.queueLength == 0;
        };
        if (!hasRoom()) {
            ++counters.roomWaits;
            changed.wait(guard, hasRoom);
        }
        if (failed)
            return;
        // A spare picture is reused; a new one is made outside the lock only when none is left.
        if (!spare.empty()) {
            frame = std::move(spare.back());
            spare.pop_back();
        }
    }
    if (!frame) {
        frame.reset(new Image());
        frame->allocate(desc.width, desc.height);
        std::lock_guard<std::mutex> guard(lock);
        if (frame->isEmpty()) {
            // The start checked the memory, but something else may have taken it since.
            fail(String("FrameWriter - no memory for frame ") + frameFileName(resolvedPrefix, n) + ".jpg (" +
                 desc.width + " x " + desc.height + ")");
            return;
        }
        ++counters.picturesMade;
    }
    frame->blitScaled(picture, 0, 0, desc.width, desc.height);
    Frame entry;
    entry.picture = std::move(frame);
    entry.number = n;
    // With no queue, the frame is saved on the calling thread.
    if (desc.queueLength == 0) {
        save(entry);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        queued.push_back(std::move(entry));
        counters.mostHeld = std::max(counters.mostHeld, int(queued.size()) + inFlight);
    }
    // Wakes run to take the new frame.
    changed.notify_all();
}

void FrameWriter::fail(const String& text)
{
    // Only the first failure's text is kept; later ones are ignored.
    if (failed)
        return;
    failed = true;
    failure = text;
}

void FrameWriter::save(Frame& frame)
{
    // The file and its count go together: an end said on another thread waits for the hold, so
    // the count it reads names every frame file in place.
    platform::beginStopHold();
    const String text = frame.picture->writeJPGFile(frameFileName(resolvedPrefix, frame.number) + ".jpg", desc.quality);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (text.isEmpty())
            ++counters.written;
        else
            fail(text);
        // The picture goes back to the spares whether or not the save worked.
        spare.push_back(std::move(frame.picture));
    }
    platform::endStopHold();
}

void FrameWriter::run()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return stopping || !queued.empty(); });
        // An empty queue here means stopping was set, so the thread ends only once nothing is left
        // to take.
        if (queued.empty())
            return;
        Frame frame = std::move(queued.front());
        queued.pop_front();
        if (failed) {
            // The sequence ends at the hole: nothing after it is written.
            spare.push_back(std::move(frame.picture));
            changed.notify_all();
            continue;
        }
        // inFlight counts the frame while the lock is released for the slow save, so hasRoom and
        // drain still see it.
        ++inFlight;
        guard.unlock();
        save(frame);
        guard.lock();
        --inFlight;
        // Wakes writers waiting for room and drain waiting for the queue to empty.
        changed.notify_all();
    }
}

void FrameWriter::drain()
{
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return queued.empty() && inFlight == 0; });
}

String FrameWriter::takeFailure()
{
    std::lock_guard<std::mutex> guard(lock);
    // The failure text is handed out once; every later call gets an empty string.
    if (!failed || failureTaken)
        return String();
    failureTaken = true;
    return failure;
}

bool FrameWriter::hasFailed() const
{
    std::lock_guard<std::mutex> guard(lock);
    return failed;
}

FrameWriter::Counters FrameWriter::getCounters() const
{
    std::lock_guard<std::mutex> guard(lock);
    return counters;
}
