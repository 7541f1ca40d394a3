/*
 * Picks the candidate closest to a word by case-insensitive edit distance with adjacent swaps,
 * keeping the first candidate that is strictly nearer than any before it.
 */
#include "core/NearestWord.h"

#include "core/String.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

int NearestWord::editDistance(const char* a, const char* b)
{
    const std::string x = String(a).toLower().getCString();
    const std::string y = String(b).toLower().getCString();
    std::vector<std::vector<int>> d(x.size() + 1, std::vector<int>(y.size() + 1));
    for (std::size_t i = 0; i <= x.size(); ++i)
        d[i][0] = int(i);
    for (std::size_t j = 0; j <= y.size(); ++j)
        d[0][j] = int(j);
    for (std::size_t i = 1; i <= x.size(); ++i)
        for (std::size_t j = 1; j <= y.size(); ++j) {
            // Each cell takes the cheapest of deleting, inserting or changing a letter, where a
            // change costs 0 when the letters match.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
            // An adjacent swap costs one edit: "ab" to "ba" gives d[2][2] = d[0][0] + 1 = 1
            // instead of 2.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[x.size()][y.size()];
}

void NearestWord::offer(const char* candidate)
{
    // Only an exact match is skipped, so a candidate that differs only in case scores 0 and wins.
    if (!candidate || std::strcmp(candidate, word) == 0)
        return;
    const int distance = editDistance(word, candidate);
    // The strict < keeps the earliest of equally near candidates. With best starting at 3,
    // "rendrOut" (8 letters) accepts "renderOut" at 1 edit because 2 < 8, while a 3-letter word
    // accepts only 1 edit.
    if (distance < best && std::size_t(distance) * 2 < std::strlen(word)) {
        best = distance;
        nearest = candidate;
    }
}
