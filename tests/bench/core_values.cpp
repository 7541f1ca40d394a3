/*
 * Microbenchmarks for the engine's core value types: growing an Array of ints and of Strings,
 * multiplying and inverting a Matrix, and building a String from a float. Each timed loop passes
 * its result to DoNotOptimize so the work is kept. The Array benchmarks also report items per
 * second, and BENCHMARK_MAIN supplies the program's entry point.
 */
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/String.h"

#include <benchmark/benchmark.h>

// Growth by doubling: a run of adds should cost amortised constant time per element.
static void BM_ArrayAddInt(benchmark::State& state)
{
    for (auto _ : state) {
        Array<int> a;
        for (int i = 0; i < state.range(0); ++i)
            a.add(i);
        benchmark::DoNotOptimize(a.getData());
    }
    // Counts one item per add, so with Arg(100000) each iteration adds 100000 items and the rate
    // is per element, not per array.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrayAddInt)->Arg(1000)->Arg(100000);

// Strings relocate by byte copy on growth; no copies of their text.
static void BM_ArrayAddString(benchmark::State& state)
{
    String name("texture");
    for (auto _ : state) {
        Array<String> a;
        for (int i = 0; i < state.range(0); ++i)
            a.add(name);
        benchmark::DoNotOptimize(a.getData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrayAddString)->Arg(1000);

static void BM_MatrixMultiply(benchmark::State& state)
{
    Matrix a, b;
    a.rotationY(0.3f);
    b.rotationX(0.2f);
    b.setTranslation(1, 2, 3);
    for (auto _ : state) {
        // The product builds up in a across iterations, so each multiply starts from the last
        // result instead of the same inputs.
        a.multiplyInPlace(b);
        benchmark::DoNotOptimize(a.m);
    }
}
BENCHMARK(BM_MatrixMultiply);

static void BM_MatrixInvert(benchmark::State& state)
{
    Matrix a;
    a.rotationY(0.3f);
    a.setTranslation(1, 2, 3);
    for (auto _ : state) {
        // Inverting in place each time swaps a between the matrix and its inverse, so its values
        // stay bounded over millions of iterations.
        a.invert();
        benchmark::DoNotOptimize(a.m);
    }
}
BENCHMARK(BM_MatrixInvert);

static void BM_StringFromFloat(benchmark::State& state)
{
    float f = 1234.5678f;
    for (auto _ : state) {
        String s(f);
        benchmark::DoNotOptimize(s.getCString());
    }
}
BENCHMARK(BM_StringFromFloat);

BENCHMARK_MAIN();
