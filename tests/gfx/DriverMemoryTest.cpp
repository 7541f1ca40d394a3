#include "tests/support/GfxFixture.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_TEST_ASAN 1
#endif

// Under AddressSanitizer the allocator is the sanitizer's, which holds freed memory back on
// purpose: there the case below is not built at all (a skip would read as a case that should
// have run).
#ifndef ENGINE_TEST_ASAN

namespace {

// Pages the calling thread has faulted in so far.
long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

} // namespace

// The software driver records every draw whose states changed into blocks it frees when the
// frame is done: with the blend changing between many small draws (the game's two kinds of
// particles sorted by depth) tens of megabytes a frame. Handed back to the system at once, they
// are faulted in again page by page on the next frame, which cost the game three quarters of
// its frame rate. With a GL context up, memory freed in blocks must stay in the heap for the
// next frame, also beyond the C library's own bound (it keeps at most 64 MB at the heap's top).
TEST_F(GfxFixture, MemoryFreedAtAFramesEndStaysForTheNext)
{
    constexpr size_t kBlockBytes = 64 * 1024;
    constexpr int kBlocks = 1600; // 100 MB
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<volatile char*> blocks(kBlocks);
    auto fill = [&] {
        for (volatile char*& block : blocks) {
            block = static_cast<volatile char*>(std::malloc(kBlockBytes));
            ASSERT_NE(block, nullptr);
            for (size_t at = 0; at < kBlockBytes; at += page)
                block[at] = 1;
        }
    };
    auto release = [&] {
        for (volatile char* block : blocks)
            std::free(const_cast<char*>(block));
    };
    fill(); // a frame
    release();
    const long before = pageFaults();
    fill(); // the next
    const long faults = pageFaults() - before;
    release();
    // Under one page a block, where memory given back is faulted in again, every page of it.
    EXPECT_LT(faults, long(kBlocks)) << "pages of a block: " << kBlockBytes / page;
}
#endif
