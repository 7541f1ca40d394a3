/*
 * Reads the program's configuration: a text file of key and value pairs becomes a list of typed
 * entries (quoted text, true/false switches, anything else a float), each with an Origin that
 * records its line and how it was written. loadIniFile loads the file from disk with container use
 * switched off, refuses an encoding the parser reports and a file that yields no entry, and
 * parseEntries turns the parser's text into entries, warning about extra words, "=" signs and
 * missing values. warnAboutSlips then checks each entry against demoConfigKeys, reporting
 * duplicates, unknown or miscased keys and bad values, and mends values in place so the getters
 * give what the warnings say. Look-ups match names exactly and take the first of equal names.
 */
#include "core/IniFile.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/NearestWord.h"
#include "core/NumberText.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

// The one configuration the program reads; loadDemoConfig fills it and demoConfigUnsetFile asks it
// which file key was left empty.
IniFile demoConfig;

namespace {

// A text key holding a directory: slipIn appends "/" to a non-empty value that ends in no
// separator, since file names are put right behind it.
constexpr DemoConfigKey folderKey(const char* name)
{
    DemoConfigKey key{name, DemoConfigKey::Text};
    key.folder = true;
    return key;
}

// A text key naming a file; extensions is a blank-separated list ("wrl qvn"), and slipIn strips
// one of them from the value because the program adds it.
constexpr DemoConfigKey fileKey(const char* name, const char* extensions)
{
    DemoConfigKey key{name, DemoConfigKey::Text};
    key.extensions = extensions;
    return key;
}

// An Int key limited to least..most: slipIn mends a value below least to takenBelow and one above
// most to most, e.g. screenWidth 0 becomes 640, jpegQuality 150 becomes 100.
constexpr DemoConfigKey rangedKey(const char* name, int least, int most, int takenBelow)
{
    DemoConfigKey key{name, DemoConfigKey::Int};
    key.least = least;
    key.most = most;
    key.takenBelow = takenBelow;
    return key;
}

} // namespace

// Every key the program reads, with the getter it is read through; warnAboutSlips matches written
// keys against it by exact name, nearestKey offers its names as suggestions, and
// demoConfigUnsetFile searches its extension lists.
const DemoConfigKey demoConfigKeys[kDemoConfigKeyCount] = {
    {"mode", DemoConfigKey::Int},
    {"generateContainer", DemoConfigKey::Bool},
    fileKey("containerFileName", "pkd"),
    {"useContainer", DemoConfigKey::Bool},
    {"extractContainer", DemoConfigKey::Bool},
    fileKey("loadedObject", "wrl qvn"),
    folderKey("objectPath"),
    folderKey("vrmlPath"),
    folderKey("demoPath"),
    folderKey("levelPath"),
    folderKey("miscPath"),
    folderKey("musicPath"),
    folderKey("texturePath"),
    {"fullScreen", DemoConfigKey::Bool},
    {"softwareVertex", DemoConfigKey::Bool},
    {"createMidi", DemoConfigKey::Bool},
    {"16BitTarget", DemoConfigKey::Bool},
    {"isGlow", DemoConfigKey::Bool},
    {"isStencil", DemoConfigKey::Bool},
    {"isGerman", DemoConfigKey::Bool},
    {"16BitTextures", DemoConfigKey::Bool},
    // A window of no pixels opens; what it shows is nothing.
    rangedKey("screenWidth", 1, 2147483647, 640),
    rangedKey("screenHeight", 1, 2147483647, 480),
    {"fastStart", DemoConfigKey::Bool},
    {"musicOn", DemoConfigKey::Bool},
    {"antialias", DemoConfigKey::Int},
    {"renderOut", DemoConfigKey::Bool},
    // The JPEG library's scale.
    rangedKey("jpegQuality", 1, 100, 1),
    {"jpegPrefix", DemoConfigKey::Text},
    {"frameRate", DemoConfigKey::Int, true},
    {"renderOutX", DemoConfigKey::Int, true},
    {"renderOutY", DemoConfigKey::Int, true},
    {"stencilShadows", DemoConfigKey::Bool},
    fileKey("demoFileName", "dmo"),
    fileKey("musicFileName", "ogg"),
    {"waitForSyncSignal", DemoConfigKey::Bool},
    {"noRender", DemoConfigKey::Bool},
    {"saveDemo", DemoConfigKey::Bool},
    {"midiInputPort", DemoConfigKey::Text},
    {"fileCount", DemoConfigKey::Int},
    {"waitForFader", DemoConfigKey::Bool},
    {"useFirstFileCam", DemoConfigKey::Bool},
    fileKey("skyBoxFileName", "jpg"),
    {"ObjectBright", DemoConfigKey::Float},
    {"RGBDirLights", DemoConfigKey::Bool},
    {"mouseScaleX", DemoConfigKey::Float},
    {"mouseScaleY", DemoConfigKey::Float},
    {"mouseScaleZ", DemoConfigKey::Float},
    {"displayMarkers", DemoConfigKey::Bool},
    {"revision", DemoConfigKey::Int},
    {"vrmlEveryTime", DemoConfigKey::Bool},
    {"generateQVN", DemoConfigKey::Bool},
    {"ConvQVNWithShadowInformation", DemoConfigKey::Bool},
    {"checkQVN", DemoConfigKey::Bool},
    {"stencilSelfShadow", DemoConfigKey::Bool},
    {"stencilDirectional", DemoConfigKey::Bool},
};

// Finds name + ".cfg" among the "main" configuration files; a missing file or a parse that yields
// no entry is a fatal error, and the return after fatalError keeps the rest from running on a bad
// file.
void IniFile::loadIniFile(const String& name)
{
    bool exists = false;
    String path = makePath(name, "cfg", "main", &exists);
    if (!exists) {
        const String cause = unreadableCause(path);
        fatalError(cause == kFileAbsent || cause.isEmpty()
                       ? String("IniFile::loadIniFile - file not found:") + path
                       : String("IniFile::loadIniFile - ") + path + " " + cause);
        return;
    }
    // The configuration always comes from disk and is never recorded for a container.
    bool savedUse = useContainer;
    bool savedGenerate = generateContainer;
    useContainer = false;
    generateContainer = false;
    // Both container flags are restored at once, so later loads see them as they were.
    parser.loadFile(path);
    useContainer = savedUse;
    generateContainer = savedGenerate;
    // Read as ASCII, such a file gives keys nobody wrote, or none: the run would start on
    // the getters' zeros (or wait in a setup dialog with nothing chosen).
    const String encoding = parser.encodingProblem();
    if (!encoding.isEmpty()) {
        fatalError(String("IniFile::loadIniFile - ") + path + " " + encoding +
                   "; the program reads its configuration as ASCII or UTF-8");
        // parseEntries, which otherwise frees the text, is not reached here.
        parser.releaseText();
        return;
    }
    // Measured before parseEntries, which releases the text, so the message can tell an empty file
    // from one holding no key.
    const bool empty = parser.getFileSize() == 0;
    parseEntries(name + ".cfg");
    // parseEntries appends to entries without clearing them, so this counts any entries already
    // present as well.
    if (entries.getSize() == 0)
        fatalError(String("IniFile::loadIniFile - ") + path + (empty ? " is empty" : " holds no key") +
                   ": the program needs its configuration");
}

// Parses text held in memory instead of a file, naming it shownName in warnings; no encoding check
// is made here.
void IniFile::parseText(const char* bytes, int size, const String& shownName)
{
    parser.setText(bytes, size);
    parseEntries(shownName);
}

// Forgets every entry and all per-file bookkeeping (sources from takeElsewhere, reported missing
// keys, read keys); shownFileName stays until the next parse sets it.
void IniFile::clear()
{
    takenElsewhere.clear();
    entries.clear();
    origins.clear();
    reportedMissing.clear();
    readKeys.clear();
}

// Reads words from the start: each key must have its value on the same line, and every accepted
// pair adds one entry and one Origin at the same index.
void IniFile::parseEntries(const String& shownName)
{
    shownFileName = shownName;
    int position = 0;
    while (position < parser.getFileSize()) {
        const int beforeKey = position;
        String key = parser.nextWord(position);
        if (key.isEmpty())
            break; // only blanks or a comment were left
        // position now lies just past the key, so this is the key's line.
        const int line = parser.lineAt(position);
        const String at = shownName + " line " + line + ": ";
        // "mode 2 4", "screenWidth 640 480", loadedObject "a" "b": a number, a switch or a
        // text after a key's value on its line is a word too many, never a key of its own.
        const int last = entries.getSize() - 1;
        const bool quoted = key[0] == '"';
        if (last >= 0 && last < int(origins.size()) && origins[std::size_t(last)].line == line &&
            (quoted || NumberText(key).isWhole() || key == "true" || key == "false" || key == "TRUE" ||
             key == "FALSE")) {
            String extra = key;
            if (quoted) {
                // The whole text, blanks and all.
                bool closed = false;
                // nextWord stopped at the first blank inside the quotes, so reading restarts at
                // the key to get the whole text.
                position = beforeKey;
                const String text = parser.nextQuotedStringInLine(position, closed);
                extra = String("\"") + text + (closed ? "\"" : "");
            }
            const String taken = entries[last].name + " " + asWritten(last);
            userFileWarning(at + taken + " " + extra + ": the extra word " + extra + " is ignored; taken as " + taken);
            continue;
        }
        // "mode=2", "mode = 2": the sign other formats put between a key and its value.
        String glued;
        String sign;
        // Only an "=" after at least one letter splits the word: "mode=2" gives key mode and value
        // 2, while a word starting with "=" stays a key as it is.
        const int equals = key.find("=");
        if (equals > 0) {
            const std::string whole = key.getCString();
            glued = whole.substr(std::size_t(equals) + 1).c_str();
            key = whole.substr(0, std::size_t(equals)).c_str();
            sign = "=";
        } else if (!parser.nextIsOnLaterLine(position)) {
            int after = position;
            if (parser.nextWord(after) == "=" && !parser.nextIsOnLaterLine(after)) {
                position = after;
                sign = " = ";
            }
        }
        // Also catches "mode=" with nothing glued on and the next word on a later line.
        if (glued.isEmpty() && parser.nextIsOnLaterLine(position)) {
            // Taking the next line's key as this one's value would shift every later pair.
            userFileWarning(at + key + " has no value; ignored");
            continue;
        }
        Origin origin;
        origin.line = line;
        bool closed = true;
        String value;
        if (glued.isEmpty()) {
            // When no quoted text follows, this call gives "-empty-" and the value is read again
            // as a plain word.
            value = parser.nextQuotedStringInLine(position, closed);
            origin.quoted = value != "-empty-";
            if (!origin.quoted)
                value = parser.nextWord(position);
        } else if (glued[0] == '"') {
            // A glued quoted value loses its marks: mode="abc" gives abc (closed), mode="abc gives
            // abc (not closed), and a lone quote gives the empty text.
            closed = glued.getLength() > 1 && glued[glued.getLength() - 1] == '"';
            value = std::string(glued.getCString() + 1, std::size_t(glued.getLength() - (closed ? 2 : 1))).c_str();
            origin.quoted = true;
        } else {
            value = glued;
        }
        // The value as written, without quotation marks, kept for asWritten and for range checks
        // of the digits themselves.
        origin.text = value.getCString();
        if (!sign.isEmpty()) {
            const String written = origin.quoted ? String("\"") + value + "\"" : value;
            userFileWarning(at + key + sign + written + ": a key and its value stand apart by a blank, not \"=\"; taken as " +
                            key + " " + written);
        }
        IniFileEntry entry;
        entry.name = key;
        if (origin.quoted) {
            entry.type = IniFileEntry::TypeString;
            entry.stringValue = value;
            // Taking the next lines into the text would swallow their keys.
            if (!closed)
                userFileWarning(at + key + " \"" + value + " has no closing quotation mark; taken to the line's end as \"" +
                                value + "\"");
        } else if (findEntry(value) >= 0) {
            entry = entries[findEntry(value)];
            entry.name = key;
            origin.reference = true;
        } else if (value == "true" || value == "false" || value == "TRUE" || value == "FALSE") {
            entry.type = IniFileEntry::TypeBool;
            entry.boolValue = value.getBool();
        } else {
            entry.type = IniFileEntry::TypeFloat;
            entry.floatValue = NumberText(value).value();
        }
        entries.add(entry);
        origins.push_back(origin);
    }
    // Frees the parser's text; entries hold their own copies.
    parser.releaseText();
}

namespace {

// The key of the table a slip of the pen most likely made name into, or null.
const char* nearestKey(const char* name, const DemoConfigKey* keys, int count)
{
    NearestWord nearest(name);
    for (int k = 0; k < count; ++k)
        nearest.offer(keys[k].name);
    return nearest.found();
}

// True when the last character is "/" or a backslash; false for the empty text.
bool endsInSeparator(const String& text)
{
    const int n = text.getLength();
    return n > 0 && (text[n - 1] == '/' || text[n - 1] == '\\');
}

// The extension of extensions ("wrl qvn") that name ends in ("scene.WRL"), with its dot;
// empty when none.
std::string endingExtension(const String& name, const char* extensions)
{
    const std::string lower = name.toLower().getCString();
    std::string list = extensions;
    // Splits the list at single blanks; the name must be longer than the ending, so "music.OGG"
    // against "ogg" gives ".ogg" but ".ogg" alone gives nothing.
    for (std::size_t from = 0; from < list.size();) {
        std::size_t to = list.find(' ', from);
        if (to == std::string::npos)
            to = list.size();
        const std::string ending = "." + list.substr(from, to - from);
        if (lower.size() > ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0)
            return ending;
        from = to + 1;
    }
    return std::string();
}

} // namespace

// Mirrors the getters on a missing or other-typed entry (false, 0, 0 or ""), but goes through
// findEntry, so the key is not marked as read.
String IniFile::takenAs(const DemoConfigKey& key) const
{
    // What the program's getter gives for the key, without the look-up's debug line.
    const int at = findEntry(key.name);
    const IniFileEntry* entry = at >= 0 ? &entries[at] : nullptr;
    const bool isFloat = entry && entry->type == IniFileEntry::TypeFloat;
    switch (key.getter) {
    case DemoConfigKey::Bool:
        return entry && entry->type == IniFileEntry::TypeBool && entry->boolValue ? "true" : "false";
    case DemoConfigKey::Int:
        return String(truncatedToInt(isFloat ? entry->floatValue : 0.0f));
    case DemoConfigKey::Float:
        return NumberText::shown(isFloat ? entry->floatValue : 0.0f);
    case DemoConfigKey::Text:
        return String("\"") + (entry && entry->type == IniFileEntry::TypeString ? entry->stringValue : String()) + "\"";
    }
    return String();
}

// The value as the file wrote it; a quoted value is shown with both marks, even when its closing
// one was missing.
String IniFile::asWritten(int i) const
{
    const Origin& origin = origins[std::size_t(i)];
    return origin.quoted ? String("\"") + origin.text.c_str() + "\"" : String(origin.text.c_str());
}

// Returns the warning for entry i under key's rules, or empty when the value fits; some slips mend
// the entry so that takenAs, and the program's getter, give what the warning says.
String IniFile::slipIn(int i, const DemoConfigKey& key)
{
    const Origin& origin = origins[std::size_t(i)];
    IniFileEntry& entry = entries[i];
    const String written = String(key.name) + " " + asWritten(i);
    switch (key.getter) {
    case DemoConfigKey::Bool:
        if (entry.type != IniFileEntry::TypeBool)
            return written + " is not true or false; taken as " + takenAs(key);
        return String();
    case DemoConfigKey::Int:
    case DemoConfigKey::Float: {
        const bool count = key.getter == DemoConfigKey::Int;
        // What the key can hold: a count its range, a float the float range.
        const double least = count ? double(key.least) : -double(FLT_MAX);
        const double most = count ? double(key.most) : double(FLT_MAX);
        NumberText::Fit fit = NumberText::Fit::NotANumber;
        // A non-float entry stays NotANumber; a reference is judged by its copied float, since its
        // written text is another key's name.
        if (entry.type == IniFileEntry::TypeFloat)
            fit = origin.reference ? NumberText::fitOf(entry.floatValue, least, most, count)
                                   : NumberText(origin.text.c_str()).fit(least, most, count);
        switch (fit) {
        case NumberText::Fit::Number:
            return String();
        case NumberText::Fit::NotANumber:
        case NumberText::Fit::Fraction:
            // A value render-out cannot use it refuses itself, naming it.
            if (key.valueCheckedByReader && truncatedToInt(entry.floatValue) < 1)
                return String();
            if (fit == NumberText::Fit::Fraction)
                return NumberText::slip(fit, written, least, most) + "; taken as " + takenAs(key);
            return String(key.name) + " " + NumberText::notANumber(origin.text.c_str(), origin.quoted) + "; taken as " +
                   takenAs(key);
        case NumberText::Fit::Below:
        case NumberText::Fit::Above: {
            // Mended, so that the getter gives what the line says.
            const bool below = fit == NumberText::Fit::Below;
            // For example jpegQuality 0 becomes 1 (its takenBelow) and 500 becomes 100; a Float
            // key out of range is clamped to plus or minus FLT_MAX.
            entry.floatValue = below ? (count ? float(key.takenBelow) : -FLT_MAX) : (count ? float(key.most) : FLT_MAX);
            return NumberText::slip(fit, written, least, most) + "; taken as " + takenAs(key);
        }
        }
        return String();
    }
    case DemoConfigKey::Text:
        if (entry.type != IniFileEntry::TypeString) {
            // Mended to the text the getter gives, so that a value put in its place (setString)
            // takes it.
            entry.type = IniFileEntry::TypeString;
            entry.stringValue = String();
            // When takeElsewhere registered a source for this key, the warning names that source
            // instead of the empty text.
            const auto elsewhere = takenElsewhere.find(key.name);
            if (elsewhere != takenElsewhere.end())
                return written + " is not in quotation marks; " + elsewhere->second.c_str() + " takes its place";
            return written + " is not in quotation marks; taken as " + takenAs(key);
        }
        if (key.folder && !entry.stringValue.isEmpty() && !endsInSeparator(entry.stringValue)) {
            // Each file name is put right behind it: "data/vrml" + "scene.wrl".
            entry.stringValue += "/";
            return written + " does not end in \"/\"; taken as " + takenAs(key);
        }
        if (key.extensions) {
            const std::string ending = endingExtension(entry.stringValue, key.extensions);
            if (!ending.empty()) {
                // The program adds it: "music.ogg" would be looked for as "music.ogg.ogg".
                const int kept = entry.stringValue.getLength() - int(ending.size());
                entry.stringValue = String(std::string(entry.stringValue.getCString(), std::size_t(kept)).c_str());
                return written + " names the file with its extension, which the program adds; taken as " + takenAs(key);
            }
        }
        return String();
    }
    return String();
}

// Gathers one warning per bad entry, sorts them by line and reports them; must run after parsing,
// since it mends entries the getters read afterwards.
void IniFile::warnAboutSlips(const DemoConfigKey* keys, int count)
{
    std::vector<std::pair<int, String>> warnings;
    // Only indices that have both an entry and an Origin are checked.
    const int known = entries.getSize() < int(origins.size()) ? entries.getSize() : int(origins.size());
    // A slip in the first of two equal keys is said with the second, where it is taken.
    std::vector<String> slips(static_cast<std::size_t>(known));
    std::vector<bool> givenAgain(std::size_t(known), false);
    // Marks each first occurrence that is repeated, so its slip is reported only with the later
    // copy.
    for (int i = 0; i < known; ++i) {
        const int first = findEntry(entries[i].name);
        if (first != i)
            givenAgain[std::size_t(first)] = true;
    }
    for (int i = 0; i < known; ++i) {
        const Origin& origin = origins[std::size_t(i)];
        const String name = entries[i].name;
        const String at = shownFileName + " line " + origin.line + ": ";
        const int first = findEntry(name);
        // The first copy has a lower index and was handled earlier, so its slip is ready; an
        // unknown first key leaves it empty and the value as written is shown instead.
        if (first != i) {
            const String& slip = slips[std::size_t(first)];
            warnings.emplace_back(origin.line, at + name + " given again, this one ignored; the first, on line " +
                                                   origins[std::size_t(first)].line + ", is taken: " +
                                                   (slip.isEmpty() ? asWritten(first) : slip));
            continue;
        }
        const DemoConfigKey* key = nullptr;
        const DemoConfigKey* otherCase = nullptr;
        // An exact match ends the search; a match ignoring case is only remembered, so "MODE 2" is
        // reported as ignored with what mode is taken as.
        for (int k = 0; k < count && !key; ++k) {
            if (name == keys[k].name)
                key = &keys[k];
            else if (name.toLower() == String(keys[k].name).toLower())
                otherCase = &keys[k];
        }
        if (!key) {
            if (otherCase) {
                // The correctly cased key may not be written at all (-1), and then no line is
                // named.
                const int given = findEntry(otherCase->name);
                String taken = String(otherCase->name) + " taken as " + takenAs(*otherCase);
                if (given >= 0)
                    taken += String(" from line ") + origins[std::size_t(given)].line;
                warnings.emplace_back(origin.line, at + name + " ignored (keys match case exactly); " + taken);
            } else if (const char* nearest = nearestKey(name.getCString(), keys, count)) {
                warnings.emplace_back(origin.line, at + name + " is no key; did you mean " + nearest + "?");
            } else {
                warnings.emplace_back(origin.line, at + name + " is no key of the program; ignored");
            }
            continue;
        }
        // Kept for a later duplicate, which reports it in place of the first copy's own line.
        slips[std::size_t(i)] = slipIn(i, *key);
        if (!slips[std::size_t(i)].isEmpty() && !givenAgain[std::size_t(i)])
            warnings.emplace_back(origin.line, at + slips[std::size_t(i)]);
    }
    // A stable sort, so warnings of one line keep the order in which they were found.
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const std::pair<int, String>& a, const std::pair<int, String>& b) { return a.first < b.first; });
    for (const auto& warning : warnings)
        userFileWarning(warning.second);
}

// Names what fills a text key in place of a value that is not text; a later call for the same key
// replaces the source.
void IniFile::takeElsewhere(const String& key, const String& source)
{
    takenElsewhere[key.getCString()] = source.getCString();
}

// Empty when the key holds non-empty text or was not written in the file; otherwise says why a
// file key gives no name.
String IniFile::emptyText(const String& key) const
{
    const int at = findEntry(key);
    if (at < 0)
        return key + " is not set in " + shownFileName;
    const IniFileEntry& entry = entries[at];
    if (entry.type == IniFileEntry::TypeString && !entry.stringValue.isEmpty())
        return String();
    const bool written = at < int(origins.size()) && origins[std::size_t(at)].line > 0;
    if (!written)
        return String();
    // A value of another type was mended to the empty text by the report about it.
    const Origin& origin = origins[std::size_t(at)];
    return key + " " + asWritten(at) + " on " + place(key) +
           (origin.quoted ? String(" names no file") : String(" is not in quotation marks"));
}

// The file name, with the key's line when the key was written in the file.
String IniFile::place(const String& key) const
{
    const int at = findEntry(key);
    if (at < 0 || at >= int(origins.size()) || origins[std::size_t(at)].line == 0)
        return shownFileName;
    return shownFileName + " line " + origins[std::size_t(at)].line;
}

// Describes a key's value for a message; taken is the number the reader used, e.g. 2.5 read as 2
// gives "key 2.5 (taken as 2)".
String IniFile::describe(const String& key, int taken) const
{
    const int at = findEntry(key);
    if (at < 0)
        return key + " is not set";
    const IniFileEntry& entry = entries[at];
    const bool written = at < int(origins.size()) && origins[std::size_t(at)].line > 0;
    switch (entry.type) {
    case IniFileEntry::TypeString:
        return key + " " + NumberText::notANumber(visibleText(entry.stringValue), true);
    case IniFileEntry::TypeBool:
        return key + " " + NumberText::notANumber(entry.boolValue ? "true" : "false", false);
    default:
        // A written value that is not a whole number is shown as the file wrote it; references
        // show their copied value.
        if (written && !origins[std::size_t(at)].reference && !NumberText(origins[std::size_t(at)].text.c_str()).isWhole())
            return key + " " + NumberText::notANumber(origins[std::size_t(at)].text.c_str(), false);
        if (double(entry.floatValue) != double(taken))
            return key + " " + NumberText::shown(entry.floatValue) + " (taken as " + taken + ")";
        return key + " " + NumberText::shown(entry.floatValue);
    }
}

// Linear search for the first entry of exactly this name, so the first of equal keys wins; -1 when
// none.
int IniFile::findEntry(const String& key) const
{
    for (int i = 0; i < entries.getSize(); ++i) {
        if (entries[i].name == key)
            return i;
    }
    return -1;
}

// A missing key is reported to the debug output once per name, however often it is asked for.
int IniFile::searchEntry(const String& key)
{
    int index = findEntry(key);
    if (index < 0 && reportedMissing.insert(key.getCString()).second)
        debugOutput((String("IniFile::searchEntry - IniFile variable not found:") + key).getCString());
    return index;
}

// Records the key for wasRead, which demoConfigUnsetFile uses to skip file keys the program never
// read.
int IniFile::readEntry(const String& key)
{
    readKeys.insert(key.getCString());
    return searchEntry(key);
}

// 0 when the key is missing or holds a switch or text.
float IniFile::getFloat(const String& key)
{
    int index = readEntry(key);
    if (index >= 0 && entries[index].type == IniFileEntry::TypeFloat)
        return entries[index].floatValue;
    return 0.0f;
}

// Truncated through NumberText, as takenAs shows it.
int IniFile::getInt(const String& key)
{
    return truncatedToInt(getFloat(key));
}

int IniFile::truncatedToInt(float value)
{
    return NumberText::truncated(value);
}

// false when the key is missing or not a switch.
bool IniFile::getBool(const String& key)
{
    int index = readEntry(key);
    if (index >= 0 && entries[index].type == IniFileEntry::TypeBool)
        return entries[index].boolValue;
    return false;
}

// Empty when the key is missing or not quoted text; slipIn may have mended such an entry to empty
// text.
String IniFile::getString(const String& key)
{
    int index = readEntry(key);
    if (index >= 0 && entries[index].type == IniFileEntry::TypeString)
        return entries[index].stringValue;
    return String();
}

// Does not mark the key as read; a missing key is added with a default Origin, so place and
// emptyText treat it as not written in the file, and a key of another type is fatal.
void IniFile::setString(const String& key, const String& value)
{
    int index = searchEntry(key);
    if (index < 0) {
        debugOutput("IniFile::setString - var not found so adding new");
        IniFileEntry entry;
        entry.name = key;
        entry.type = IniFileEntry::TypeString;
        entry.stringValue = value;
        entries.add(entry);
        origins.push_back(Origin());
        return;
    }
    if (entries[index].type != IniFileEntry::TypeString) {
        fatalError((String("IniFile::setString - var is not string:") + key).getCString());
        return;
    }
    entries[index].stringValue = value;
}

// The first read file key whose extension list holds extension (any case); the blank padding keeps
// "wrl" from matching inside a longer extension, e.g. "QVN" finds loadedObject.
String demoConfigUnsetFile(const String& extension)
{
    const std::string wanted = extension.toLower().getCString();
    for (const DemoConfigKey& key : demoConfigKeys) {
        if (!key.extensions || !demoConfig.wasRead(key.name))
            continue;
        const std::string list = std::string(" ") + key.extensions + " ";
        if (list.find(" " + wanted + " ") != std::string::npos)
            return demoConfig.emptyText(key.name);
    }
    return String();
}

// Parsing comes first, then the checks, which mend values before the program's getters read them.
void loadDemoConfig()
{
    demoConfig.loadIniFile("demo");
    demoConfig.warnAboutSlips(demoConfigKeys, kDemoConfigKeyCount);
}
