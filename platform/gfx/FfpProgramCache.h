#pragma once

#include "platform/gfx/FfpKey.h"

#include <unordered_map>

namespace platform {

// The generated fixed-function programs, one per key: a key seen for the first time is
// generated, compiled and linked once; every later draw with it finds the same program.
class FfpProgramCache {
public:
    FfpProgramCache() = default;
    FfpProgramCache(const FfpProgramCache&) = delete;
    FfpProgramCache& operator=(const FfpProgramCache&) = delete;
    ~FfpProgramCache() { clear(); }

    // The program of `key` (0 when it failed to build; the failure is kept too).
    unsigned find(const FfpKey& key);
    // Deletes every program (the context must be current).
    void clear();
    uint32_t linked() const { return m_linked; }
    uint32_t size() const { return static_cast<uint32_t>(m_programs.size()); }

private:
    static unsigned build(const FfpKey& key);

    std::unordered_map<FfpKey, unsigned, FfpKeyHash> m_programs;
    uint32_t m_linked = 0;
};

} // namespace platform
