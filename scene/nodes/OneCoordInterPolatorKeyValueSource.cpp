/*
 * Stores a morph's key times and per-key vertex positions in a compact record: key 0 as full
 * positions, each later key as a step, a base and bytes quantised against the key before.
 * serialize and import must keep the same field order. import checks the counts against the file's
 * remaining bytes before sizing any array, and leaves both arrays empty on any failure.
 */
#include "scene/nodes/OneCoordInterPolatorKeyValueSource.h"

#include "core/wFile.h"
#include "scene/nodes/KeyQuantiser.h"
#include "scene/mesh/RecordIO.h"

#include <cmath>
#include <cstdint>
#include <vector>

bool OneCoordInterPolatorKeyValueSource::equals(const OneCoordInterPolatorKeyValueSource& other) const
{
    if (keys.getSize() != other.keys.getSize() || keyValues.getSize() != other.keyValues.getSize())
        return false;
    for (int i = 0; i < keys.getSize(); ++i)
        if (!(std::fabs(keys[i] - other.keys[i]) <= 1e-7f))
            return false;
    for (int i = 0; i < keyValues.getSize(); ++i)
        if (!((keyValues[i] - other.keyValues[i]).length() <= 1e-7f))
            return false;
    return true;
}

void OneCoordInterPolatorKeyValueSource::serialize(wFile* file)
{
    keys.serialize(file);
    const int k = keys.getSize();
    recordIO::writeInt(file, k);
    if (k == 0)
        return;
    const int n = getValuesPerKey();
    recordIO::writeInt(file, n);
    // A copy of key 0's positions, handed to encodeKey as the reference on every round, while
    // keyValues itself is only read.
    std::vector<Vector> decoded(keyValues.getData(), keyValues.getData() + n);
    for (Vector& position : decoded)
        position.serialize(file);
    // Three signed bytes per position, reused for every key.
    std::vector<std::int8_t> bytes(std::size_t(n) * 3);
    keyQuantiser::Key key{Vector(), Vector(), bytes.data()};
    for (int i = 1; i < k; ++i) {
        keyQuantiser::encodeKey(keyValues.getData() + std::size_t(i) * std::size_t(n), decoded.data(), n, key);
        key.step.serialize(file);
        key.base.serialize(file);
        // With zero positions per key only the step and base are written, which avoids a
        // zero-length write.
        if (n > 0)
            file->write(bytes.data(), unsigned(bytes.size()));
    }
}

void OneCoordInterPolatorKeyValueSource::import(wFile* file)
{
    keyValues.setSize(0);
    keys.import(file);
    const std::int32_t k = recordIO::readInt(file);
    if (!file->isDamaged() && k != keys.getSize())
        file->markDamaged("OneCoordInterPolatorKeyValueSource::import");
    // A damaged read clears keys so the source is left empty; a valid record with no keys returns
    // with both arrays empty.
    if (file->isDamaged() || k == 0) {
        if (file->isDamaged())
            keys.setSize(0);
        return;
    }
    // Key 0 takes 12 bytes a position, every further key 24 bytes and 3 a position.
    const std::int32_t n = recordIO::readInt(file);
    // Worked: k = 3 and n = 100 give 1200 + 2 x (24 + 300) = 1848 bytes, counted in 64 bits so
    // that large counts cannot wrap.
    const std::uint64_t needed = 12u * std::uint64_t(n) + std::uint64_t(k - 1) * (24u + 3u * std::uint64_t(n));
    if (file->isDamaged() || n < 0 || needed > file->bytesLeft()) {
        file->markDamaged("OneCoordInterPolatorKeyValueSource::import");
        keys.setSize(0);
        return;
    }
    keyValues.setSize(k * n);
    for (int j = 0; j < n; ++j)
        keyValues[j].import(file);
    std::vector<std::int8_t> bytes(std::size_t(n) * 3);
    keyQuantiser::Key key{Vector(), Vector(), bytes.data()};
    for (int i = 1; i < k; ++i) {
        key.step.import(file);
        key.base.import(file);
        if (n > 0)
            file->read(bytes.data(), unsigned(bytes.size()));
        const std::size_t at = std::size_t(i) * std::size_t(n);
        // Key i is rebuilt from key i - 1, which is already decoded, so the keys must be read in
        // order.
        keyQuantiser::decodeKey(keyValues.getData() + at - std::size_t(n), keyValues.getData() + at, n, key);
    }
}
