#pragma once

#include <string>

// A folder the program may not write, whoever runs the test: immutable for root, whom
// permissions do not stop, read-only otherwise; back to normal when it goes. cause: the
// error a deletion there meets; empty when neither way holds the folder here.
class LockedFolder {
public:
    explicit LockedFolder(const std::string& path);
    ~LockedFolder();
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    std::string cause;

private:
    std::string path;
    bool immutable = false;
};
