/*
 * Packs data files into one container file and serves them back. In generate mode each file wFile
 * opens for reading is recorded through addFileToContainer as a name-only entry; save drops
 * repeated names, reads each entry's bytes from disk and writes the count and entries through a
 * wFile. In use mode, init loads the container, and wFile::open asks findEntry for files missing
 * on disk; extractContainer can also write every entry below the current directory. Stored names
 * and lookup keys both pass through entryName, so they match only after the same rewriting.
 */
#include "core/wContainer.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/SafeFile.h"
#include "core/wFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

wContainer demoContainer;

namespace {

// Absolute names and ".." components would let a container write outside the
// directory it is extracted into.
bool isUnsafeName(const std::string& name)
{
    if (name.empty() || isAbsolutePath(name.c_str()))
        return true;
    // Each "/"-separated component is compared whole: "a/../b" is refused at its second component,
    // while "a..b" and "..." pass.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Opens the folder path (components separated by "/") below root, making what is missing.
// No component is followed when it is a symbolic link: an entry cannot leave the folder it
// is extracted into through a link planted there. -1 when the folder cannot be had;
// throughLink tells a link apart from other failures.
int openEntryFolder(int root, const std::string& path, bool& throughLink)
{
    throughLink = false;
    // Works on a duplicate of root, so closing each folder as the walk moves on never closes the
    // caller's descriptor; an empty path returns that duplicate.
    int folder = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    std::size_t start = 0;
    while (folder >= 0 && start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".")
            continue;
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(folder, component.c_str(), flags);
        // Only a missing component is created; a failed mkdirat or reopen leaves next negative,
        // which ends the walk.
        if (next < 0 && errno == ENOENT && ::mkdirat(folder, component.c_str(), 0777) == 0)
            next = ::openat(folder, component.c_str(), flags);
        if (next < 0) {
            struct stat info;
            // O_NOFOLLOW makes a symbolic link fail to open, so fstatat, which does not follow it
            // either, tells the link apart from other failures.
            throughLink = ::fstatat(folder, component.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
        }
        ::close(folder);
        folder = next;
    }
    return folder;
}

} // namespace

wContainer::wContainer() : fileName("-empty-") {}

String wContainer::entryName(const String& path)
{
    // Example: with base "/demo/", "/demo/tex/a.png" gives "tex/a.png", while a relative
    // "tex/a.png" has no such prefix and is kept.
    String name = normalizeSeparators(path);
    String base = normalizeSeparators(baseDirectory);
    // Only a leading base directory is removed: on Linux the same text can also occur
    // inside the path of a file elsewhere ("/demo/" in "/home/u/demo/x"), which must keep
    // its full name.
    if (!base.isEmpty() && name.find(base) == 0)
        name.erase(0, base.getLength());
    return name;
}

void wContainer::init(const String& name, bool generateMode)
{
    fileName = name;
    generate = generateMode;
    // Generate mode never loads or serves from a container; it only records files for save.
    if (generate) {
        generateContainer = true;
        useContainer = false;
        return;
    }
    generateContainer = false;
    if (demoConfig.getBool("useContainer")) {
        useContainer = true;
        load();
        if (demoConfig.getBool("extractContainer"))
            extractContainer();
    } else {
        useContainer = false;
    }
}

void wContainer::load()
{
    if (generate)
        return;
    // The program-wide flags are off while the container itself is read: opening it is then not
    // recorded as an entry, and wFile::open cannot try to serve it from the still-empty container.
    // Both are restored on every path out.
    bool savedUse = useContainer;
    bool savedGenerate = generateContainer;
    useContainer = false;
    generateContainer = false;
    bool exists = false;
    String path = makePath(fileName, "pkd", "main", &exists);
    if (!exists) {
        useContainer = savedUse;
        generateContainer = savedGenerate;
        debugOutput((String("wContainer::load - file not found:") + path).getCString());
        return;
    }
    wFile file(path, false);
    import(&file);
    file.close();
    useContainer = savedUse;
    generateContainer = savedGenerate;
    writeListing();
}

void wContainer::save()
{
    if (!generate)
        return;
    String path = makePath(fileName, "pkd", "main");
    // Duplicates go first so each file is read from disk once; an entry whose file cannot be read
    // keeps no data and is written with size 0.
    removeDuplicates();
    for (int i = 0; i < entries.getSize(); ++i)
        entries[i].loadFile();
    writeListing();
    wFile file(path, true);
    serialize(&file);
    file.close();
}

void wContainer::addFile(const String& path)
{
    wContainerFileEntry entry;
    entry.setName(entryName(path));
    entries.add(entry);
}

void wContainer::removeDuplicates()
{
    for (int i = 0; i < entries.getSize(); ++i) {
        String name = entries[i].getName();
        int j = i + 1;
        while (j < entries.getSize()) {
            if (entries[j].getName() == name) {
                // A later duplicate is overwritten by the last entry and the array shrinks; j
                // stays put so the moved entry is checked too. Entries up to i keep their places,
                // later ones may be reordered.
                int last = entries.getSize() - 1;
                entries[j] = entries[last];
                entries.setSize(last);
            } else {
                ++j;
            }
        }
    }
}

wContainerFileEntry* wContainer::findEntry(const String& path)
{
    if (entries.getSize() == 0)
        return nullptr;
    String key = entryName(path);
    for (int i = 0; i < entries.getSize(); ++i) {
        // Entries without data, names recorded but never loaded, are passed over; the first match
        // wins.
        if (entries[i].hasData() && entries[i].getName() == key)
            return &entries[i];
    }
    return nullptr;
}

void wContainer::extractContainer()
{
    // Every name is resolved from this descriptor, so entries land below the directory current at
    // this call.
    const int root = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        fatalError("wContainer::extractContainer - couldn't open the current directory");
        return;
    }
    for (int i = 0; i < entries.getSize(); ++i) {
        const wContainerFileEntry& entry = entries[i];
        std::string name = normalizeSeparators(entry.getName()).getCString();
        if (isUnsafeName(name)) {
            debugOutput((String("wContainer::extractContainer - skipped unsafe name:") + entry.getName()).getCString());
            continue;
        }
        // Example: "tex/ui/a.png" gives leaf "a.png" in folder "tex/ui"; "a.png" has no slash and
        // goes into root through an empty folder path.
        const std::size_t slash = name.rfind('/');
        const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
        bool throughLink = false;
        const int folder = openEntryFolder(root, slash == std::string::npos ? std::string() : name.substr(0, slash), throughLink);
        struct stat existing;
        // A leaf that is already a symbolic link is skipped too, so writing cannot replace or
        // follow it.
        if (!throughLink && folder >= 0 && ::fstatat(folder, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(existing.st_mode))
            throughLink = true;
        if (throughLink) {
            if (folder >= 0)
                ::close(folder);
            debugOutput((String("wContainer::extractContainer - skipped name through a link:") + entry.getName()).getCString());
            continue;
        }
        // Each entry appears whole or not at all: a killed extraction leaves no short file
        // that would win over the container's copy at the next run.
        SafeFile saving;
        // A negative folder, a component that could not be opened or made for a reason other than
        // a link, makes the entry count as not saved.
        bool saved = folder >= 0 && saving.beginIn(folder, leaf.c_str(), entry.getName());
        if (saved) {
            saving.write(entry.getData(), entry.getSize());
            saved = saving.commit();
        }
        if (folder >= 0)
            ::close(folder);
        if (!saved)
            fatalError((String("wContainer::extractContainer - couldn't create file:") + entry.getName()).getCString());
    }
    ::close(root);
}

void wContainer::writeListing() const
{
    debugOutput("----------------------------------------------");
    debugOutput("--  wContainer Debug Output ------------------");
    debugOutput("----------------------------------------------");
    for (int i = 0; i < entries.getSize(); ++i) {
        const wContainerFileEntry& entry = entries[i];
        String line = String("Name:[") + entry.getName() + "] fileSize:" + String(std::to_string(entry.getSize()).c_str());
        debugOutput(line.getCString());
    }
}

void wContainer::serialize(wFile* file)
{
    std::int32_t count = entries.getSize();
    file->write(&count, 4);
    for (int i = 0; i < entries.getSize(); ++i)
        entries[i].serialize(file);
}

void wContainer::import(wFile* file)
{
    entries.clear();
    std::int32_t count = 0;
    file->read(&count, 4);
    // The smallest entry is 9 bytes: an empty name record and a size.
    if (count < 0 || unsigned(count) > file->bytesLeft() / 9) {
        file->markDamaged("wContainer::import");
        return;
    }
    entries.setSize(count);
    for (int i = 0; i < count; ++i) {
        entries[i].import(file);
        if (file->isDamaged()) {
            // One damaged entry discards all of them, so a partly read container is never used.
            entries.clear();
            return;
        }
        // Containers made on Windows store "\" separators.
        entries[i].setName(normalizeSeparators(entries[i].getName()));
    }
}

void addFileToContainer(const String& path)
{
    // Called from wFile::open on each read, so repeats are common; they are dropped only at save.
    if (generateContainer)
        demoContainer.addFile(path);
}
