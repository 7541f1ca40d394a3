#pragma once

#include <set>
#include <string>

// A fresh directory under /tmp, removed with everything in it when the object goes.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    // The directory with a trailing "/".
    const std::string& path() const { return m_path; }
    // path() + relative; creates the parent directories of relative.
    std::string file(const std::string& relative) const;
    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;

private:
    std::string m_path;
};

// Whole-file helpers for absolute paths.
std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& bytes);
// The names in a folder (without "." and ".."); empty when it cannot be read.
std::set<std::string> folderEntries(const std::string& folder);
// Whether path itself (not what it points to) is a symbolic link.
bool isSymbolicLink(const std::string& path);
