#pragma once

#include <initializer_list>
#include <vector>

// The program's fader array for one test: kept at construction, emptied (or filled), and put
// back as it was at destruction.
class FaderFixture {
public:
    // An empty array, as at start-up.
    FaderFixture();
    // `count` faders, each `value`.
    explicit FaderFixture(int count, float value = 0.0f);
    ~FaderFixture();
    FaderFixture(const FaderFixture&) = delete;
    FaderFixture& operator=(const FaderFixture&) = delete;

    void empty();
    // Exactly these values, fader 0 first.
    void fill(std::initializer_list<float> values);
    void fill(int count, float value);
    // As a mode's set-fader does: grows the array to index + 1.
    void set(int index, float value);
    int size() const;

private:
    std::vector<float> kept;
};
