#pragma once

#include "core/Array.h"
#include "core/IniFileEntry.h"
#include "core/Object.h"
#include "core/Parser.h"
#include "core/String.h"

// The configuration store: key/value pairs read from a text file such as demo.cfg.
// "#" starts a comment; a quoted value is a string; an unquoted value is an earlier key
// (its type and value are copied), a bool ("true", "false", "TRUE", "FALSE") or a float.
// Keys are matched exactly and the first of two equal keys wins.
class IniFile : public Object {
public:
    // name + ".cfg" in the executable's directory, always from disk.
    void loadIniFile(const String& name);
    // Reads entries from text already in memory (what loadIniFile does after reading).
    void parseText(const char* bytes, int size);

    // Index of the first entry named key, or -1 with a debug line.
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
    void clear() { entries.clear(); }

private:
    int findEntry(const String& key) const;
    void parseEntries();

    Parser parser;
    Array<IniFileEntry> entries;
};

// The keys the program reads from demo.cfg and the getter each is read with.
struct DemoConfigKey {
    enum Getter { Int, Bool, Float, Text };
    const char* name;
    Getter getter;
};
constexpr int demoConfigKeyCount = 56;
extern const DemoConfigKey demoConfigKeys[demoConfigKeyCount];

// The program's configuration.
extern IniFile demoConfig;

// Loads demo.cfg into demoConfig.
void loadDemoConfig();
