/*
 * Builds the text a block shows at a scene time. shownText finds the time into the current entry's
 * roll, and rolled moves each character through kAlphabet from the previous entry's character
 * towards the new one.
 */
#include "modes/TextRoll.h"

#include "modes/TextDescriptor.h"

#include <algorithm>
#include <cstring>

namespace TextRoll {

int alphabetIndex(char c)
{
    // strchr would find the string's terminator for '\0' and give an index one past the alphabet.
    if (c == '\0')
        return -1;
    const char* at = std::strchr(kAlphabet, c);
    return at ? int(at - kAlphabet) : -1;
}

String rolled(const String& from, const String& to, double t)
{
    // Written negated so a NaN t, from a zero-length roll divided out elsewhere, also returns
    // `to`.
    if (!(t >= 0.0 && t <= 1.0))
        return to;
    // Example: t = 0.06 gives 3 steps, so 'A' rolling to 'F' shows 'D'. The alphabet has 45
    // characters, so 50 steps at t = 1 always reach the target.
    const int steps = int(t * kStepsPerRoll);
    const int shorter = std::min(from.getLength(), to.getLength());
    String shown;
    for (int k = 0; k < to.getLength(); ++k) {
        const int a = alphabetIndex(to[k]);
        const int b = k < shorter ? alphabetIndex(from[k]) : -1;
        if (a < 0 || b < 0) {
            shown.append(to[k]);
            continue;
        }
        int index = a;
        if (b < a)
            index = std::min(b + steps, a);
        else if (b > a)
            index = std::max(b - steps, a);
        shown.append(kAlphabet[index]);
    }
    return shown;
}

String shownText(const TextDescriptor& block, double sceneTime)
{
    const int c = block.currentEntry;
    if (c < 0 || c >= block.getEntryCount())
        return String();
    const TextDescriptorEntry& entry = block.getEntry(c);
    if (!(entry.rollDuration > 0.0f))
        return entry.text;
    const String previous = c > 0 ? block.getEntry(c - 1).text : String();
    const double t = (sceneTime - double(entry.startTime)) / double(entry.rollDuration);
    return rolled(previous, entry.text, t);
}

} // namespace TextRoll
