/*
 * Keeps a recorded performance's messages sorted by time as they are added, and writes and reads
 * them as a 4-byte count followed by 16-byte records. Import first clears the messages and the
 * replay state. It then believes the stored count only as far as the bytes left in the file allow.
 */
#include "app/DemoFile.h"

#include "core/Compression.h"
#include "core/wFile.h"

#include <cstdint>

void DemoFile::addMessage(const DemoFileMessage& message)
{
    const int count = messages.getSize();
    // A message no earlier than the last one is appended at once. Otherwise the scan below stops
    // past every message with an equal time, so equal times keep the order they were added:
    // inserting time 2 into 1, 2, 3 puts it after the existing 2.
    if (count == 0 || messages[count - 1].time <= message.time) {
        messages.add(message);
        return;
    }
    int at = 0;
    while (at < count && messages[at].time <= message.time)
        ++at;
    messages.setSize(count + 1);
    for (int i = count; i > at; --i)
        messages[i] = messages[i - 1];
    messages[at] = message;
}

void DemoFile::clear()
{
    messages.clear();
    replayIndex = 0;
    lastAppliedTime = 0.0f;
}

// The count takes 4 bytes and each message 16, so this is the number of whole records that fit
// once the count is taken out.
const int DemoFile::kMaxSavedMessages = int((MAX_DECOMPRESSED_FILE - 4) / 16);

void DemoFile::serialize(wFile* file)
{
    // A longer array is cut at the limit, so the count written always matches the records that
    // follow it.
    const std::int32_t count = messages.getSize() < kMaxSavedMessages ? messages.getSize() : kMaxSavedMessages;
    file->write(&count, 4);
    for (int i = 0; i < count; ++i) {
        const DemoFileMessage& message = messages[i];
        const std::int32_t type = message.type;
        const std::int32_t index = message.index;
        file->write(&type, 4);
        file->write(&index, 4);
        file->write(&message.value, 4);
        file->write(&message.time, 4);
    }
}

void DemoFile::import(wFile* file)
{
    clear();
    std::int32_t count = 0;
    file->read(&count, 4);
    // A count the file cannot hold is damage: keep the whole records that are there.
    const unsigned fits = file->bytesLeft() / 16;
    if (count < 0 || static_cast<unsigned>(count) > fits) {
        file->markDamaged("DemoFile::import");
        // A negative count keeps nothing, and an oversized one keeps only the whole records
        // present: with 100 bytes left, 6 records are read.
        count = count < 0 ? 0 : static_cast<std::int32_t>(fits);
    }
    messages.setSize(count);
    for (int i = 0; i < count; ++i) {
        std::int32_t type = 0;
        std::int32_t index = 0;
        DemoFileMessage& message = messages[i];
        file->read(&type, 4);
        file->read(&index, 4);
        file->read(&message.value, 4);
        file->read(&message.time, 4);
        message.type = type;
        message.index = index;
    }
}
