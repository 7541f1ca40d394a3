#pragma once

// The velocities of the fifty MIDI notes a main part keeps between frames. The input slots
// write them and sections read them by index; an index outside the fifty reads 0 and writes
// nothing, so a stray note number from a port or a script is harmless.
class NoteSlots {
public:
    enum { COUNT = 50 };

    // 0 outside 0..COUNT-1.
    int get(int index) const;
    // Ignored outside 0..COUNT-1.
    void set(int index, int velocity);
    // Every note let go.
    void clear();

    // Unchecked, for callers that walk or poke the slots themselves.
    int& operator[](int index) { return slots[index]; }
    int operator[](int index) const { return slots[index]; }
    int* begin() { return slots; }
    int* end() { return slots + COUNT; }
    const int* begin() const { return slots; }
    const int* end() const { return slots + COUNT; }

private:
    int slots[COUNT] = {};
};
