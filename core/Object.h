#pragma once

class wFile;

// Root of the engine's objects: a virtual destructor, two serialisation hooks and an
// intrusive reference count that SmartPtr drives.
class Object {
public:
    Object() = default;
    // A copy is a new object: nobody holds it yet.
    Object(const Object&) : refCount(0) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // Defaults only log; the file and the object stay untouched.
    virtual void serialize(wFile* file);
    virtual void import(wFile* file);

    void incRef() { ++refCount; }
    void decRef() { --refCount; }
    bool isReferenced() const { return refCount > 0; }
    int getRefCount() const { return refCount; }

    // decRef, then delete the object when nobody holds it any more. Out of line on purpose:
    // the compiler cannot follow the count and would flag every later use as after-free.
    static void releaseReference(Object* object);

private:
    int refCount = 0;
};
