#pragma once

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "scene/nodes/OneCoordInterPolatorKeyValueSource.h"

#include <cstdint>

class OneTimer;

// A vertex morph: blends the positions of two keys of its (possibly shared) key source.
// evaluate picks the keys and the blend; getVertex gives one blended position.
class OneCoordInterPolator : public Object {
public:
    // Both start with an empty source of their own.
    OneCoordInterPolator();
    explicit OneCoordInterPolator(const String& name);

    const String& getName() const { return name; }
    void setName(const String& newName) { name = newName; }
    // Append to the source.
    void addKey(float key);
    void addKeyValue(const Vector& position);
    const SmartPtr<OneCoordInterPolatorKeyValueSource>& getSource() const { return source; }
    void setSource(const SmartPtr<OneCoordInterPolatorKeyValueSource>& newSource) { source = newSource; }
    OneTimer* getTimer() const { return timer; }
    void setTimer(OneTimer* newTimer) { timer = newTimer; }

    // Chooses the two keys and the blend for time t (a bound timer's fraction replaces t).
    // False, with the previous choice kept, when there is nothing to blend: no keys, no
    // source, or t before the first key.
    bool evaluate(float t);
    // Positions getVertex can give: the source's positions per key.
    int getVertexCount() const;
    // The blended position of vertex i of the current keys; (0, 0, 0) outside the key.
    Vector getVertex(int i) const;

    float getBlend() const { return blend; }
    int getFirstOffset() const { return firstOffset; }
    int getSecondOffset() const { return secondOffset; }

    // Record: the name only; the scene stores the source by its index in its source list.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

private:
    String name;
    SmartPtr<OneCoordInterPolatorKeyValueSource> source;
    std::int32_t cachedSegment = 0;
    float blend = 0.0f;
    std::int32_t firstOffset = 0;
    std::int32_t secondOffset = 0;
    OneTimer* timer = nullptr;
};
