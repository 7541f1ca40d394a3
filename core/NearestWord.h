#pragma once

// The word of a list that a slip of the pen most likely made a word into: within two edits
// (a letter left out, added, changed, or two letters swapped; case aside) and fewer than
// half the word's letters, the nearest offered first. For the reports that name what a user
// probably meant ("rendrOut is no key; did you mean renderOut?").
class NearestWord {
public:
    explicit NearestWord(const char* word) : word(word) {}

    void offer(const char* candidate);
    // The nearest candidate offered, or null when none was near enough.
    const char* found() const { return nearest; }

    // The edits from a to b, case aside.
    static int editDistance(const char* a, const char* b);

private:
    const char* word;
    const char* nearest = nullptr;
    int best = 3;
};
