#pragma once

#include "app/DemoFileMessage.h"
#include "core/Array.h"
#include "core/Object.h"

class wFile;

// A recorded performance: messages in ascending time (equal times in the order added),
// plus where the replay stands. On disk (a packed "dmo" file): a signed 32-bit count, then
// per message type, index, value and time, 4 bytes each, little-endian.
class DemoFile : public Object {
public:
    // The most messages a demo file holds that the program can load again: its content, the
    // count and 16 bytes a message, must unpack within MAX_DECOMPRESSED_FILE.
    static const int kMaxSavedMessages;

    void addMessage(const DemoFileMessage& message);

    // Writes the first kMaxSavedMessages messages at most: a longer performance is cut there
    // rather than saved as a file that would not load (the saver says so).
    void serialize(wFile* file) override;
    void import(wFile* file) override;

    int getMessageCount() const { return messages.getSize(); }
    const DemoFileMessage& getMessage(int i) const { return messages[i]; }
    void clear();

    // Replay state: the last applied message and its time.
    int replayIndex = 0;
    float lastAppliedTime = 0.0f;

private:
    Array<DemoFileMessage> messages;
};
