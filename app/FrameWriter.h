#pragma once

#include "core/Image.h"
#include "core/String.h"
#include "platform/os/Thread.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// The settings of a FrameWriter.
struct FrameWriterDesc {
    // Each file is the prefix, five digits of the frame's number and ".jpg".
    String prefix;
    int quality = 90;
    // Every picture is scaled to this size (nearest pixel).
    int width = 0;
    int height = 0;
    // Encode and save on a thread of the writer's own, holding this many frames at most
    // (queued, and the one being saved); 0 (or a thread the system refuses) writes each frame
    // in write() itself.
    int queueLength = 3;
};

// Render-out's files: each frame scaled to the frame size and saved as a numbered JPEG file,
// whole or not at all. With a queue the frames are encoded and saved on a thread of their own
// while the main thread draws the next ones, strictly in order. A frame that cannot be saved
// stops the writing: no later frame is written, so the numbered sequence never has a hole,
// and the failure waits for the main thread to report it.
class FrameWriter {
public:
    // The folder part of the prefix is matched to the disk's names once, here, not for every
    // frame (which would list the output folder each time). The pictures of the frame size the
    // writer holds at once (its queue, or one) are made here and reused for every frame; when
    // one cannot be made, or the prefix holds a control character, the writer has failed
    // before its first frame and writes nothing.
    explicit FrameWriter(const FrameWriterDesc& desc);
    // Writes what is queued, then ends the thread.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // The prefix followed by five decimal digits of n (n mod 100000).
    static String frameFileName(const String& prefix, int n);
    // The prefix as the files are opened: its folder part matched to the disk's names.
    static String resolvePrefix(const String& prefix);
    // The first control character in text (a byte below 0x20, or 0x7F), or -1: no file name
    // the program writes holds one.
    static int findControlCharacter(const String& text);
    // Whether the pictures the writer holds were all made (the start checks it).
    bool isReady() const;

    // Queues picture as frame n (waiting while the queue is full); nothing after a failure.
    void write(int n, const Image& picture);
    // Waits until every queued frame is written (or dropped after a failure).
    void drain();
    // The fatal report of the first frame that could not be saved, once; empty otherwise.
    String takeFailure();
    bool hasFailed() const;
    // The writer's own counters, read together.
    struct Counters {
        // Frames saved so far.
        int written = 0;
        // Pictures of the frame size made (at the start; they are reused).
        int picturesMade = 0;
        // The most frames held at once, queued and being saved.
        int mostHeld = 0;
        // Writes that waited for room in the queue.
        int roomWaits = 0;
    };
    Counters getCounters() const;

private:
    struct Frame {
        std::unique_ptr<Image> picture;
        int number = 0;
    };

    void save(Frame& frame);
    // Records the first failure (the lock held).
    void fail(const String& text);
    void run();

    FrameWriterDesc desc;
    // The prefix with its folder matched once.
    String resolvedPrefix;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Frame> queued;
    std::vector<std::unique_ptr<Image>> spare;
    int inFlight = 0;
    bool stopping = false;
    String failure;
    bool failed = false;
    bool failureTaken = false;
    Counters counters;
    platform::Thread worker;
};
