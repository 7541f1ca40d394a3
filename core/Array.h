#pragma once

#include "core/Memory.h"
#include "core/Object.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

// Record helpers of the array, kept out of line so that this header needs no file layer.
namespace arrayRecord {
void write(wFile* file, const void* data, int count, int elementSize);
// Reads the 32-bit count; returns -1 (after a debug line) when it is negative or claims
// more bytes than the file has left.
int readCount(wFile* file, int elementSize);
void readBytes(wFile* file, void* data, int count, int elementSize);
} // namespace arrayRecord

namespace arrayStorage {
// The largest capacity: the last power of two an int holds.
constexpr int kMaxCapacity = 1 << 30;
// Blocks of this many bytes or more are first checked against the memory the system has left:
// an allocation the system grants but cannot back ends the program later, without a word.
constexpr std::size_t kCheckedBlockBytes = std::size_t(64) << 20;
// A block for capacity elements of elementSize bytes, asked for to hold n. When it cannot be
// had (n past the largest capacity, a checked block larger than the memory left, a refused
// allocation) the fatal report names the array's need and the program ends there: an array
// that cannot hold what it is given has no way to go on.
void* allocate(int n, int capacity, std::size_t elementSize);
} // namespace arrayStorage

// The engine's growable array. Capacity starts at 4 and doubles until it holds what is
// asked; every slot up to the capacity holds a constructed element, and slots at or past
// the count are always default-constructed. Elements must be relocatable by a byte copy
// (no pointers into themselves): growth moves them without copy constructors.
template <class T, int N = 0>
class Array : public Object {
public:
    Array() { initStorage(N); }
    Array(const Array& other) : Object(other)
    {
        initStorage(other.count);
        for (int i = 0; i < other.count; ++i)
            data[i] = other.data[i];
    }
    Array& operator=(const Array& other)
    {
        if (this != &other) {
            setSize(other.count);
            for (int i = 0; i < other.count; ++i)
                data[i] = other.data[i];
        }
        return *this;
    }
    ~Array() override { clear(); }

    // Stops at the largest capacity, which is below n for an n past it.
    static int capacityFor(int n)
    {
        int capacity = 4;
        while (capacity < n && capacity < arrayStorage::kMaxCapacity)
            capacity *= 2;
        return capacity;
    }

    // Destroys every slot up to the capacity and frees the storage.
    void clear()
    {
        destroy(0, capacity);
        freeMemory(data);
        data = nullptr;
        capacity = 0;
        count = 0;
    }

    // Shrinking resets the dropped elements to default (so SmartPtrs let go at once);
    // growing exposes slots that already hold default elements.
    void setSize(int n)
    {
        if (n < 0)
            n = 0;
        if (n > capacity)
            grow(n);
        for (int i = n; i < count; ++i) {
            data[i].~T();
            new (static_cast<void*>(data + i)) T();
        }
        count = n;
    }

    int add(const T& value)
    {
        T copy(value); // the argument may live in this array's storage
        int i = count;
        setSize(count + 1);
        data[i] = copy;
        return i;
    }

    void setAt(int i, const T& value)
    {
        if (i < 0)
            return;
        if (i >= count) {
            T copy(value);
            setSize(i + 1);
            data[i] = copy;
            return;
        }
        data[i] = value;
    }

    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }
    int getSize() const { return count; }
    int getCapacity() const { return capacity; }
    T* getData() { return data; }
    const T* getData() const { return data; }
    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }

    // Record: 32-bit count, then the elements' raw bytes (plain value types only).
    void serialize(wFile* file) override { arrayRecord::write(file, data, count, int(sizeof(T))); }
    void import(wFile* file) override
    {
        clear();
        int n = arrayRecord::readCount(file, int(sizeof(T)));
        if (n < 0)
            return;
        setSize(n);
        arrayRecord::readBytes(file, data, n, int(sizeof(T)));
    }

private:
    void initStorage(int n)
    {
        if (n < 0)
            n = 0;
        capacity = capacityFor(n);
        data = static_cast<T*>(arrayStorage::allocate(n, capacity, sizeof(T)));
        construct(0, capacity);
        count = n;
    }

    // Old elements are byte-copied into raw new slots (never into constructed ones, which
    // would leak whatever their default constructor allocated); only the fresh slots past
    // the old capacity are constructed.
    void grow(int n)
    {
        int newCapacity = capacityFor(n);
        T* newData = static_cast<T*>(arrayStorage::allocate(n, newCapacity, sizeof(T)));
        if (capacity > 0)
            std::memcpy(static_cast<void*>(newData), static_cast<const void*>(data), sizeof(T) * std::size_t(capacity));
        freeMemory(data);
        int oldCapacity = capacity;
        data = newData;
        capacity = newCapacity;
        construct(oldCapacity, newCapacity);
    }

    void construct(int from, int to)
    {
        for (int i = from; i < to; ++i)
            new (static_cast<void*>(data + i)) T();
    }

    void destroy(int from, int to)
    {
        if constexpr (!std::is_trivially_destructible<T>::value) {
            for (int i = from; i < to; ++i)
                data[i].~T();
        }
    }

    T* data = nullptr;
    int capacity = 0;
    int count = 0;
};
