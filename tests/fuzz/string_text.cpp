#include "core/NumberText.h"
#include "core/String.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Parsers and path helpers over arbitrary bytes: they must stop at the terminator and
// never read or write outside the block, whatever the input; a number read is always finite
// (NumberText's unrounded one never a NaN).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    String s(text.c_str());
    volatile int i = s.getInt();
    const float f = s.getFloat();
    (void)i;
    if (!std::isfinite(f))
        std::abort();
    String base = s.getBaseName();
    String ext = s.getExtension();
    String path = s.getPath();
    String lower = s.toLower();
    if (s.getLength() > 2) {
        String copy(s);
        copy.replace(String(s[0]), String(s[1]) + s[2]);
        copy.erase(s[0] % 7, s[1] % 5);
        copy.insert(base, s[2] % 9);
        (void)copy.find(ext);
    }
    String number(static_cast<float>(s.getLength()) * 0.37f - 100.0f);
    // The one reading of a user's number: never a NaN, and its words are built whatever the
    // text is.
    const NumberText read(s);
    if (std::isnan(read.exact()))
        std::abort();
    const NumberText::Fit fit = read.fit(1.0, 2147483647.0, true);
    (void)NumberText::slip(fit, s, 1.0, 2147483647.0);
    (void)NumberText::truncated(read.value());
    return 0;
}
