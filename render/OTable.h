#pragma once

#include <deque>

// Ordering table: N buckets chained in index order; an item inserted into a bucket is linked
// directly after the bucket's entry, so a walk from entry 0 yields the buckets in order and,
// within a bucket, the most recently inserted item first. Insert and walk are both linear.
template <class T, int N>
class OTable {
public:
    struct Entry {
        T value{};
        Entry* next = nullptr;
        bool owned = false;
    };

    OTable()
    {
        for (int i = 0; i < N - 1; ++i)
            entries[i].next = &entries[i + 1];
        entries[N - 1].next = nullptr;
    }
    OTable(const OTable&) = delete;
    OTable& operator=(const OTable&) = delete;

    void insert(int bucket, const T& value)
    {
        items.push_back(Entry{value, entries[bucket].next, true});
        entries[bucket].next = &items.back();
    }

    class Iterator {
    public:
        explicit Iterator(const Entry* start) : at(start) { skip(); }
        bool valid() const { return at != nullptr; }
        const T& value() const { return at->value; }
        void next()
        {
            at = at->next;
            skip();
        }

    private:
        void skip()
        {
            while (at && !at->owned)
                at = at->next;
        }
        const Entry* at;
    };

    Iterator begin() const { return Iterator(&entries[0]); }

private:
    Entry entries[N];
    std::deque<Entry> items; // stable addresses; freed with the table
};
