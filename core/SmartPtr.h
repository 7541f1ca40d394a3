#pragma once

#include "core/Object.h"

// Intrusive counted pointer to an Object; the last holder deletes it through its virtual
// destructor. Raw pointers handed out by get() hold no count.
template <class T>
class SmartPtr {
public:
    SmartPtr() = default;
    SmartPtr(T* p) { take(p); }
    SmartPtr(const SmartPtr& other) { take(other.pointer); }
    template <class U>
    SmartPtr(const SmartPtr<U>& other) { take(other.get()); }
    virtual ~SmartPtr() { release(); }

    // The new object is counted before the old one is let go, so assigning what is already
    // held never deletes it.
    SmartPtr& operator=(T* p)
    {
        if (p)
            p->incRef();
        release();
        pointer = p;
        return *this;
    }
    SmartPtr& operator=(const SmartPtr& other) { return *this = other.pointer; }
    template <class U>
    SmartPtr& operator=(const SmartPtr<U>& other) { return *this = other.get(); }

    T* get() const { return pointer; }
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    bool operator==(const SmartPtr& other) const { return pointer == other.pointer; }
    bool operator!=(const SmartPtr& other) const { return pointer != other.pointer; }
    bool operator==(const T* p) const { return pointer == p; }
    bool operator!=(const T* p) const { return pointer != p; }

    void release()
    {
        if (pointer) {
            T* old = pointer;
            pointer = nullptr;
            Object::releaseReference(old);
        }
    }

private:
    void take(T* p)
    {
        pointer = p;
        if (pointer)
            pointer->incRef();
    }

    T* pointer = nullptr;
};
