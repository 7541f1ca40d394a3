#pragma once

#include "core/Array.h"
#include "core/IniFileEntry.h"
#include "core/Object.h"
#include "core/Parser.h"
#include "core/String.h"

#include <set>
#include <string>
#include <vector>

struct DemoConfigKey;

// The configuration store: key/value pairs read from a text file such as demo.cfg.
// "#" starts a comment; a quoted value is a string; an unquoted value is an earlier key
// (its type and value are copied), a bool ("true", "false", "TRUE", "FALSE") or a float.
// Keys are matched exactly and the first of two equal keys wins. A key and its value stand
// on one line: a key whose value is on a later line (or missing at the end) is reported with
// its line and dropped, and that later line starts with the next key, so one lost value
// costs one key; a quoted value whose closing quotation mark is missing ends at its line's
// end, reported with the line it opened on.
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

    // One warning line each, by line, about the slips a person makes writing the file that
    // keys is the table of: a key given again (the first is taken), a key whose case differs
    // from one of the table, and a value of a type its getter does not read ("renderOut yes",
    // "mode five"). What is read stays as it is: the warning says what was taken instead.
    void warnAboutSlips(const DemoConfigKey* keys, int count);

    int getEntryCount() const { return entries.getSize(); }
    const IniFileEntry& getEntry(int i) const { return entries[i]; }
    void clear();

private:
    int findEntry(const String& key) const;
    // getInt's conversion.
    static int truncatedToInt(float value);
    void parseEntries(const String& shownName);

    // How an entry was written: its line, its value's text, and whether the value was quoted
    // or named an earlier key.
    struct Origin {
        int line = 0;
        std::string text;
        bool quoted = false;
        bool reference = false;
    };

    Parser parser;
    Array<IniFileEntry> entries;
    std::vector<Origin> origins;
    String shownFileName;
    // Missing keys already reported.
    std::set<std::string> reportedMissing;
};

// The keys the program reads from demo.cfg and the getter each is read with.
struct DemoConfigKey {
    enum Getter { Int, Bool, Float, Text };
    const char* name;
    Getter getter;
    // Its reader refuses a value it cannot use with a line of its own naming the key and the
    // value (render-out's rate and size): the configuration says nothing more about its type.
    bool valueCheckedByReader = false;
};
constexpr int kDemoConfigKeyCount = 56;
extern const DemoConfigKey demoConfigKeys[kDemoConfigKeyCount];

// The program's configuration.
extern IniFile demoConfig;

// Loads demo.cfg into demoConfig, with the warnings about the slips in it.
void loadDemoConfig();
