// Batching a far-to-near list: triangles that may share a pixel keep their order, the others
// gather into as few draws as their kinds allow.
#include "render/SortedBatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct ListedTriangle {
    int kind;
    int x0, y0, x1, y1;
};

std::vector<int> batchesOf(SortedBatches& batches, const std::vector<ListedTriangle>& list, int width = 640,
                           int height = 480)
{
    batches.begin(width, height);
    std::vector<int> out;
    for (const ListedTriangle& t : list)
        out.push_back(batches.add(t.kind, t.x0, t.y0, t.x1, t.y1));
    return out;
}

// Rectangles in cells of their own (the batching judges overlap by 16-pixel cells).
ListedTriangle at(int kind, int cellX, int cellY)
{
    const int x = cellX * SortedBatches::kCell, y = cellY * SortedBatches::kCell;
    return {kind, x + 2, y + 2, x + 12, y + 12};
}

} // namespace

TEST(SortedBatchesTest, BatchesFollowOverlapAndKind)
{
    struct Case {
        const char* what;
        std::vector<ListedTriangle> list;
        std::vector<int> batches;
    };
    const Case cases[] = {
        {"two kinds alternating, no pixel shared: one draw per kind",
         {at(0, 0, 0), at(1, 1, 0), at(0, 2, 0), at(1, 3, 0), at(0, 4, 0)},
         {0, 1, 0, 1, 0}},
        {"two kinds alternating on one spot: every run its own draw, in order",
         {at(0, 5, 5), at(1, 5, 5), at(0, 5, 5), at(1, 5, 5)},
         {0, 1, 2, 3}},
        {"one kind on one spot: one draw",
         {at(2, 5, 5), at(2, 5, 5), at(2, 5, 5)},
         {0, 0, 0}},
        // The third triangle may go back to the first draw; the fourth lies under the second's
        // and must follow it.
        {"back to the earliest draw that keeps the order",
         {at(0, 1, 1), at(1, 1, 1), at(0, 8, 8), at(0, 1, 1)},
         {0, 1, 0, 2}},
        {"a neighbour within one cell counts as overlapping",
         {{0, 0, 0, 3, 3}, {1, 10, 10, 14, 14}, {0, 4, 4, 5, 5}},
         {0, 1, 2}},
        {"a triangle off the view port touches nothing and joins its kind's first draw",
         {at(0, 3, 3), at(1, 3, 3), {0, -50, -50, -20, -20}, {0, 700, 10, 900, 20}},
         {0, 1, 0, 0}},
        {"a triangle over the whole view port orders everything around it",
         {at(0, 1, 1), {1, 0, 0, 639, 479}, at(0, 30, 20)},
         {0, 1, 2}},
    };
    SortedBatches batches;
    for (const Case& c : cases) {
        EXPECT_EQ(batchesOf(batches, c.list), c.batches) << c.what;
        for (size_t i = 0; i < c.batches.size(); ++i)
            EXPECT_EQ(batches.batchKind(c.batches[i]), c.list[i].kind) << c.what << ", triangle " << i;
    }
}

// A random list of small and large rectangles of three kinds: every pair that may share a pixel
// is drawn in list order (earlier batch, or the same batch and so the same kind), and there are
// never more draws than runs of one kind in the list.
TEST(SortedBatchesTest, OverlappingPairsKeepTheirOrder)
{
    uint32_t state = 12345;
    auto next = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    };
    std::vector<ListedTriangle> list;
    for (int i = 0; i < 600; ++i) {
        const int size = next(10) == 0 ? 200 : 8;
        const int x = next(640) - 20, y = next(480) - 20;
        list.push_back({next(3), x, y, x + size, y + size});
    }
    SortedBatches batches;
    const std::vector<int> b = batchesOf(batches, list);
    // Rectangles off the view port touch no cell.
    auto cellsMeet = [](const ListedTriangle& a, const ListedTriangle& c) {
        if (a.x1 < 0 || a.y1 < 0 || c.x1 < 0 || c.y1 < 0)
            return false;
        auto cell = [](int v, int limit) { return std::min(std::max(v, 0), limit) / SortedBatches::kCell; };
        return cell(a.x0, 639) <= cell(c.x1, 639) && cell(c.x0, 639) <= cell(a.x1, 639) &&
               cell(a.y0, 479) <= cell(c.y1, 479) && cell(c.y0, 479) <= cell(a.y1, 479);
    };
    int violations = 0;
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (cellsMeet(list[i], list[j]) && b[i] > b[j])
                ++violations;
    EXPECT_EQ(violations, 0);
    int runs = 1;
    for (size_t i = 1; i < list.size(); ++i)
        runs += list[i].kind != list[i - 1].kind;
    EXPECT_LE(batches.batchCount(), runs);
    EXPECT_LT(batches.batchCount(), runs / 2); // mostly small, scattered: far fewer draws
}
