#include "core/wContainer.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/wFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>

wContainer demoContainer;

namespace {

// Absolute names and ".." components would let a container write outside the
// directory it is extracted into.
bool isUnsafeName(const std::string& name)
{
    if (name.empty() || isAbsolutePath(name.c_str()))
        return true;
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

} // namespace

wContainer::wContainer() : fileName("-empty-") {}

String wContainer::entryName(const String& path)
{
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
        if (entries[i].hasData() && entries[i].getName() == key)
            return &entries[i];
    }
    return nullptr;
}

void wContainer::extractContainer()
{
    for (int i = 0; i < entries.getSize(); ++i) {
        const wContainerFileEntry& entry = entries[i];
        std::string name = normalizeSeparators(entry.getName()).getCString();
        if (isUnsafeName(name)) {
            debugOutput((String("wContainer::extractContainer - skipped unsafe name:") + entry.getName()).getCString());
            continue;
        }
        for (std::size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
            ::mkdir(name.substr(0, at).c_str(), 0777);
        std::FILE* file = std::fopen(name.c_str(), "wb");
        if (!file) {
            fatalError((String("wContainer::extractContainer - couldn't create file:") + entry.getName()).getCString());
            continue;
        }
        if (entry.getSize() > 0)
            std::fwrite(entry.getData(), 1, entry.getSize(), file);
        std::fclose(file);
    }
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
            entries.clear();
            return;
        }
        // Containers made on Windows store "\" separators.
        entries[i].setName(normalizeSeparators(entries[i].getName()));
    }
}

void addFileToContainer(const String& path)
{
    if (generateContainer)
        demoContainer.addFile(path);
}
