#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/String.h"
#include "core/wContainerFileEntry.h"

// One packed file holding data files, so the engine can run from a single file. Generate
// mode records every file read and writes them all at exit; use mode serves files missing
// on disk from the loaded container.
class wContainer : public Object {
public:
    wContainer();

    // Fixes the mode for the run and, in use mode, loads (and perhaps extracts) the file.
    void init(const String& name, bool generate);
    void load();
    // Writes the container when generating; called once at exit.
    void save();
    void addFile(const String& path);
    // The first occurrence of each name survives.
    void removeDuplicates();
    // The first entry with this name that holds data, or null.
    wContainerFileEntry* findEntry(const String& path);
    // Writes every entry below the current directory, each file whole or not at all. Names
    // that are absolute, climb out with "..", or pass through a symbolic link are skipped.
    void extractContainer();
    void writeListing() const;

    // Record: 32-bit count, then each entry's record. A damaged file leaves no entries.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

    int getEntryCount() const { return entries.getSize(); }
    const wContainerFileEntry& getEntry(int i) const { return entries[i]; }
    void clear() { entries.clear(); }
    const String& getFileName() const { return fileName; }
    bool isGenerating() const { return generate; }

    // The stored name of a path: separators as "/", the base directory removed.
    static String entryName(const String& path);

private:
    Array<wContainerFileEntry> entries;
    String fileName;
    bool generate = false;
};

// The program's one container.
extern wContainer demoContainer;

// Records a file read for the container when one is being generated.
void addFileToContainer(const String& path);
