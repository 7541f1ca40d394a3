/*
 * Creates a unique directory under /tmp, hands out paths inside it, and removes it recursively on
 * destruction, with plain whole-file and directory helpers for absolute paths. Writing goes
 * through file(), which creates missing parent folders first; reading and existence checks do not
 * create anything.
 */
#include "tests/support/TempDirectory.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

TempDirectory::TempDirectory()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/engine-test-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    // The trailing slash lets callers append a file name directly.
    m_path = std::string(pattern) + "/";
}

TempDirectory::~TempDirectory()
{
    // The error_code overload keeps the destructor from throwing; a removal that fails leaves the
    // directory behind.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDirectory::file(const std::string& relative) const
{
    std::string full = m_path + relative;
    // For a relative name without folders the parent is the directory itself, which already
    // exists; a failure to create throws.
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    return full;
}

void TempDirectory::write(const std::string& relative, const std::string& bytes) const
{
    writeWholeFile(file(relative), bytes);
}

std::string TempDirectory::read(const std::string& relative) const
{
    // A missing file yields an empty string, since the failed stream gives an empty range.
    return readWholeFile(m_path + relative);
}

bool TempDirectory::exists(const std::string& relative) const
{
    return std::filesystem::exists(m_path + relative);
}

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> folderEntries(const std::string& folder)
{
    std::set<std::string> names;
    // A folder that cannot be opened gives an empty set rather than an error.
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.insert(e->d_name);
        }
        ::closedir(d);
    }
    return names;
}

bool isSymbolicLink(const std::string& path)
{
    struct stat info;
    // lstat describes the link itself instead of following it.
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}
