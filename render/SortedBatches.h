#pragma once

#include <cstddef>
#include <vector>

// Puts the triangles of a far-to-near list into as few draws as it can without changing a pixel.
//
// Triangles come in drawing order, each with its kind (triangles of one kind can share a draw:
// the same vertices and states) and the pixel rectangle it may touch. A triangle joins the
// earliest draw (batch) of its kind that comes no earlier than the last batch holding an earlier
// triangle whose rectangle meets its own; only a triangle of its own kind may share that last
// batch, where it goes after it. So every two triangles that may share a pixel are drawn in the
// order of the list, and each pixel sees its blends in the same order as before; triangles that
// share no pixel commute. A list whose every triangle overlaps the one before gives the runs of
// consecutive triangles of one kind, as drawing them in order would.
//
// Overlap is judged on a grid of cells (kCell pixels square): triangles in one cell count as
// overlapping, which can only keep more of the order than needed.
class SortedBatches {
public:
    static constexpr int kCell = 16;

    // Starts a list over a view port of width x height pixels.
    void begin(int width, int height);
    // The next triangle: its kind (0 or more) and the pixels it may touch, x0..x1 and y0..y1
    // inclusive (clamped to the view port; an empty rectangle touches nothing). Returns the batch
    // it joins.
    int add(int kind, int x0, int y0, int x1, int y1);

    int batchCount() const { return int(batchKinds.size()); }
    int batchKind(int batch) const { return batchKinds[std::size_t(batch)]; }

private:
    int columns = 0;
    int rows = 0;
    int width = 0;
    int height = 0;
    // Per cell: the last batch (highest index) holding a triangle that touches it, -1 for none.
    std::vector<int> cells;
    std::vector<int> batchKinds;
    // Per kind: its batches, ascending.
    std::vector<std::vector<int>> kindBatches;
};
