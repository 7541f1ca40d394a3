#pragma once

#include "core/Object.h"
#include "core/String.h"

// A scene's time sensor: the fraction of its cycle at the scene time it was last given.
// The scene starts, advances and loops its timers; interpolators bound to a timer read it.
class OneTimer : public Object {
public:
    OneTimer() = default;
    explicit OneTimer(const String& name) : name(name) {}

    const String& getName() const { return name; }
    void setName(const String& newName) { name = newName; }
    void setCycleInterval(float seconds) { cycleInterval = seconds; }
    float getCycleInterval() const { return cycleInterval; }
    void setLoop(bool on) { loop = on; }
    bool isLooping() const { return loop; }
    void start(double time)
    {
        startTime = time;
        active = true;
    }
    void setActive(bool on) { active = on; }
    bool isActive() const { return active; }
    void setNow(double time) { now = time; }
    double getNow() const { return now; }

    // Inactive: the fraction last returned. Looping: the signed fractional part of the
    // cycles run. Otherwise held just short of 1 from the end of the cycle on (negative
    // before the start).
    float getFraction();

    // Record: name, loop (1 byte), cycle interval (float). Run-time state is not stored.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

private:
    String name;
    bool loop = false;
    float cycleInterval = 0.0f;
    double startTime = 0.0;
    // The scene gives every timer its time before anything reads it.
    double now = 0.0;
    bool active = false;
    float lastFraction = 0.0f;
};
