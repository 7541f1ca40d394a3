#pragma once

#include "core/Object.h"
#include "core/String.h"

// One file of the container: its name relative to the base directory and its bytes as
// they lie on disk (packed files stay compressed inside).
class wContainerFileEntry : public Object {
public:
    wContainerFileEntry();
    wContainerFileEntry(const wContainerFileEntry& other);
    wContainerFileEntry& operator=(const wContainerFileEntry& other);
    ~wContainerFileEntry() override;

    // Record: the name's String record, a 32-bit size, then the bytes.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

    // Reads the file afresh from disk (not through wFile: no loading-screen tick and no
    // container fallback). A relative name is taken relative to the base directory.
    void loadFile();

    String getName() const { return name; }
    void setName(const String& newName) { name = newName; }
    const unsigned char* getData() const { return data; }
    unsigned getSize() const { return size; }
    bool hasData() const { return data != nullptr; }
    void setData(const void* bytes, unsigned count);

private:
    String name;
    unsigned char* data = nullptr;
    unsigned size = 0;
};
