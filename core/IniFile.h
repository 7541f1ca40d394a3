#pragma once

#include "core/Array.h"
#include "core/IniFileEntry.h"
#include "core/Object.h"
#include "core/Parser.h"
#include "core/String.h"

#include <set>
#include <string>

// The configuration store: key/value pairs read from a text file such as demo.cfg.
// "#" starts a comment; a quoted value is a string; an unquoted value is an earlier key
// (its type and value are copied), a bool ("true", "false", "TRUE", "FALSE") or a float.
// Keys are matched exactly and the first of two equal keys wins. A key and its value stand
// on one line: a key whose value is on a later line (or missing at the end) is reported with
// its line and dropped, and that later line starts with the next key, so one lost value
// costs one key.
class IniFile : public Object {
public:
    // name + ".cfg" in the executable's directory, always from disk.
    void loadIniFile(const String& name);
    // Reads entries from text already in memory (what loadIniFile does after reading);
    // reports name the text as shownName.
    void parseText(const char* bytes, int size, const String& shownName = "demo.cfg");

    // Index of the first entry named key, or -1 with a debug line (once per key: a key read
    // every frame is reported once).
    int searchEntry(const String& key);
    // A missing key or one of another type gives 0.0, 0, false or the empty string.
    float getFloat(const String& key);
    int getInt(const String& key);
    bool getBool(const String& key);
    String getString(const String& key);
    // Adds a missing key; replacing a value of another type is fatal.
    void setString(const String& key, const String& value);

    int getEntryCount() const { return entries.getSize(); }
    const IniFileEntry& getEntry(int i) const { return entries[i]; }
    void clear();

private:
    int findEntry(const String& key) const;
    void parseEntries(const String& shownName);

    Parser parser;
    Array<IniFileEntry> entries;
    // Missing keys already reported.
    std::set<std::string> reportedMissing;
};

// The keys the program reads from demo.cfg and the getter each is read with.
struct DemoConfigKey {
    enum Getter { Int, Bool, Float, Text };
    const char* name;
    Getter getter;
};
constexpr int kDemoConfigKeyCount = 56;
extern const DemoConfigKey demoConfigKeys[kDemoConfigKeyCount];

// The program's configuration.
extern IniFile demoConfig;

// Loads demo.cfg into demoConfig.
void loadDemoConfig();
