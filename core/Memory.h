#pragma once

#include <cstddef>

// Heap and start-up services shared by the containers and the entry point.

void* allocMemory(std::size_t n);
void freeMemory(void* p);
// Note the argument order: source first. Copies n bytes one by one from the first; an
// overlapping destination above the source repeats the leading bytes. Nothing for n = 0.
void copyMemory(const void* source, void* destination, std::size_t n);
// Zeroes n bytes when n is above 0.
void zeroMemory(void* p, int n);

// First call of the start-up sequence; there is no component model to set up on this
// platform, so it only keeps the start-up order readable.
void initCOM();
