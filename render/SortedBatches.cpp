#include "render/SortedBatches.h"

#include <algorithm>

void SortedBatches::begin(int viewWidth, int viewHeight)
{
    width = std::max(viewWidth, 1);
    height = std::max(viewHeight, 1);
    columns = (width + kCell - 1) / kCell;
    rows = (height + kCell - 1) / kCell;
    cells.assign(size_t(columns) * size_t(rows), -1);
    batchKinds.clear();
    for (std::vector<int>& batches : kindBatches)
        batches.clear();
}

int SortedBatches::add(int kind, int x0, int y0, int x1, int y1)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    const bool touches = x0 <= x1 && y0 <= y1;
    const int c0 = x0 / kCell, c1 = x1 / kCell, r0 = y0 / kCell, r1 = y1 / kCell;

    // The last batch drawn over any cell this triangle touches.
    int floor = -1;
    if (touches)
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                floor = std::max(floor, cells[size_t(r) * size_t(columns) + size_t(c)]);

    if (size_t(kind) >= kindBatches.size())
        kindBatches.resize(size_t(kind) + 1);
    std::vector<int>& own = kindBatches[size_t(kind)];
    // The earliest batch of this kind at the floor or after it; the floor batch itself is of
    // this kind or not in `own` at all.
    const auto it = std::lower_bound(own.begin(), own.end(), std::max(floor, 0));
    int batch;
    if (it != own.end()) {
        batch = *it;
    } else {
        batch = int(batchKinds.size());
        batchKinds.push_back(kind);
        own.push_back(batch);
    }

    if (touches)
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                int& cell = cells[size_t(r) * size_t(columns) + size_t(c)];
                cell = std::max(cell, batch);
            }
    return batch;
}
