#pragma once

#include "core/Array.h"
#include "core/IniFileEntry.h"
#include "core/Object.h"
#include "core/Parser.h"
#include "core/String.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct DemoConfigKey;

// The configuration store: key/value pairs read from a text file such as demo.cfg.
// "#" starts a comment; a quoted value is a string; an unquoted value (a word up to the next
// blank: "1,5" is one) is an earlier key (its type and value are copied), a bool ("true",
// "false", "TRUE", "FALSE") or a float. Keys are matched exactly and the first of two equal
// keys wins. A key and its value stand on one line: a key whose value is on a later line (or
// missing at the end) is reported with its line and dropped, and that later line starts with
// the next key, so one lost value costs one key; a quoted value whose closing quotation mark
// is missing ends at its line's end, reported with the line it opened on. A number or a
// switch after a value on its line ("mode 2 4") is a word too many, reported and passed over.
// A byte-order mark at the start is passed over.
class IniFile : public Object {
public:
    // name + ".cfg" in the executable's directory, always from disk. A file that is missing,
    // a folder, unreadable, empty, in UTF-16 or without a key is fatal, with its cause.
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
    // keys is the table of: a key given again (the first is taken; a slip in the first is
    // said on the same line), a key the table lacks (with the nearest key of the table), a
    // key whose case differs from one of the table, a value of a type its getter does not
    // read ("renderOut yes", "mode five") or not wholly a number ("1,5"), a fraction for a
    // whole number ("640.5"), a number outside what the engine can use or beyond what the key
    // holds ("99999999999", "1e999"), a folder without its closing separator and a file name
    // with the extension the program adds. The warning says what was taken: a value of the
    // wrong type reads as its getter reads it (a text key's is mended to the empty text), a
    // fraction is cut toward zero, the last three are mended.
    void warnAboutSlips(const DemoConfigKey* keys, int count);

    // A value the program takes from elsewhere in place of key's (the command line's scene
    // for loadedObject): a slip in what the file gives for key is said with source ("the
    // command line's scene x.wrl") taking its place. Set before warnAboutSlips; clear forgets it.
    void takeElsewhere(const String& key, const String& source);
    // Why key gives no text, for a report that was handed the empty text as a file name:
    // "skyBoxFileName is not set in demo.cfg", "skyBoxFileName sky on demo.cfg line 9 is not
    // in quotation marks", "skyBoxFileName \"\" on demo.cfg line 9 names no file"; empty when
    // key gives text.
    String emptyText(const String& key) const;

    // Where key was given, for a report about its value: "demo.cfg line 8", or "demo.cfg"
    // when it was not given.
    String place(const String& key) const;
    // key's value as it was written, for a report that refuses it, with the whole number
    // its getter took when that differs: "frameRate 0.5 (taken as 0)", "frameRate \"25\" is
    // text, not a number", "frameRate abc is not a number", "frameRate is not set".
    String describe(const String& key, int taken) const;
    // Whether the file gives key (or setString set it), without the look-up's debug line.
    bool has(const String& key) const { return findEntry(key) >= 0; }
    // Whether a getter read key since the file was loaded.
    bool wasRead(const String& key) const { return readKeys.count(key.getCString()) > 0; }

    int getEntryCount() const { return entries.getSize(); }
    const IniFileEntry& getEntry(int i) const { return entries[i]; }
    void clear();

private:
    int findEntry(const String& key) const;
    // searchEntry for a getter: notes that key was read.
    int readEntry(const String& key);
    // getInt's conversion.
    static int truncatedToInt(float value);
    // What key's getter gives, as a report shows it (without the look-up's debug line).
    String takenAs(const DemoConfigKey& key) const;
    // Entry i's value as it stood in the file: quoted when it was.
    String asWritten(int i) const;
    // warnAboutSlips' text about entry i, the first of its name, which key describes (it
    // mends a number out of range, a folder and a file name); empty when it has no slip.
    String slipIn(int i, const DemoConfigKey& key);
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
    std::set<std::string> readKeys;
    // takeElsewhere's keys and sources.
    std::map<std::string, std::string> takenElsewhere;
};

// The keys the program reads from demo.cfg, the getter each is read with and what its value
// names or may be.
struct DemoConfigKey {
    enum Getter { Int, Bool, Float, Text };
    const char* name;
    Getter getter;
    // Its reader refuses a value it cannot use with a line of its own naming the key and the
    // value (render-out's rate and size): the configuration says nothing more about a value
    // it refuses.
    bool valueCheckedByReader = false;
    // A text that names a folder, which ends in its separator.
    bool folder = false;
    // A text that names a file without the extension the program adds (one of these,
    // separated by blanks).
    const char* extensions = nullptr;
    // The numbers the engine can use; one below least is taken as takenBelow, one above
    // most as most.
    int least = -2147483647 - 1;
    int most = 2147483647;
    int takenBelow = -2147483647 - 1;
};
constexpr int kDemoConfigKeyCount = 56;
extern const DemoConfigKey demoConfigKeys[kDemoConfigKeyCount];

// The program's configuration.
extern IniFile demoConfig;

// Loads demo.cfg into demoConfig, with the warnings about the slips in it.
void loadDemoConfig();

// For a file the program was asked to find under an empty name: why the key of demoConfigKeys
// that names files with this extension ("jpg") gave none, when the program read it
// (IniFile::emptyText: "skyBoxFileName is not set in demo.cfg"); empty otherwise.
String demoConfigUnsetFile(const String& extension);
