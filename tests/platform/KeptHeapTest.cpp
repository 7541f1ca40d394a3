#include "platform/os/SystemMemory.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Sanitizers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

// Under AddressSanitizer the allocator is the sanitizer's, which holds freed memory back on
// purpose and reads no setting of glibc's: there the case is not built at all (CI's suite runner
// reads a skip as a case that should have run). ThreadSanitizer's allocator is its own too; its
// tree is built by hand, where the case skips and says why.
#ifndef ENGINE_TEST_ASAN

namespace {

// A frame's worth of the software driver's blocks, as it allocates them while recording draws
// and frees them at the frame's end: 100 MB in blocks of 64 KB.
constexpr size_t kHeapBlockBytes = 64 * 1024;
constexpr int kHeapBlocks = 1600;

// Pages the calling thread has faulted in so far.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// In a child process of its own (the setting holds for a whole process, and must not reach the
// other cases), with the program's heap setting made or not: the pages faulted in by the
// second of two frames that each fill and free the blocks. The child's exit status carries the
// count in thousands of pages; -1 when the child failed.
long secondFrameFaults(bool keptHeap)
{
    const int status = runInChild([keptHeap] {
        if (keptHeap)
            platform::keepFreedHeap();
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        std::vector<volatile char*> blocks(kHeapBlocks);
        auto frame = [&] {
            for (volatile char*& block : blocks) {
                block = static_cast<volatile char*>(std::malloc(kHeapBlockBytes));
                if (!block)
                    ::_exit(255);
                for (size_t at = 0; at < kHeapBlockBytes; at += page)
                    block[at] = 1;
            }
            for (volatile char* block : blocks)
                std::free(const_cast<char*>(block));
        };
        frame();
        const long before = minorFaults();
        frame();
        const long thousands = (minorFaults() - before + 999) / 1000;
        return int(thousands > 254 ? 254 : thousands);
    });
    if (status < 0 || status == 255)
        return -1;
    return long(status) * 1000;
}

} // namespace

// What the engine relies on from the setting the program makes at its start: memory freed at a
// frame's end stays in the heap for the next frame. Without it the C library hands free memory
// at the heap's top back to the system beyond 128 KB (64 MB at most once it has adapted), and
// the next frame faults it in again, every page of it.
TEST(KeptHeapTest, MemoryFreedAtAFramesEndStaysForTheNextOnlyWithTheSetting)
{
    if (kUnderThreadSanitizer)
        GTEST_SKIP() << "ThreadSanitizer's allocator reads none of the C library's heap settings";
    const long pagesPerFrame = long(kHeapBlocks * kHeapBlockBytes / size_t(sysconf(_SC_PAGESIZE)));
    const long kept = secondFrameFaults(true);
    const long given = secondFrameFaults(false);
    ASSERT_GE(kept, 0);
    ASSERT_GE(given, 0);
    // Kept: under a thousand pages (none but the odd one); given back: a good share of them.
    EXPECT_EQ(kept, 0) << "thousands of pages faulted in with the setting";
    EXPECT_GE(given, pagesPerFrame / 4) << "without the setting the memory should go back to the system";
}
#endif
