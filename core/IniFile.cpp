#include "core/IniFile.h"

#include "core/Debug.h"
#include "core/FileIO.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

IniFile demoConfig;

const DemoConfigKey demoConfigKeys[kDemoConfigKeyCount] = {
    {"mode", DemoConfigKey::Int},
    {"generateContainer", DemoConfigKey::Bool},
    {"containerFileName", DemoConfigKey::Text},
    {"useContainer", DemoConfigKey::Bool},
    {"extractContainer", DemoConfigKey::Bool},
    {"loadedObject", DemoConfigKey::Text},
    {"objectPath", DemoConfigKey::Text},
    {"vrmlPath", DemoConfigKey::Text},
    {"demoPath", DemoConfigKey::Text},
    {"levelPath", DemoConfigKey::Text},
    {"miscPath", DemoConfigKey::Text},
    {"musicPath", DemoConfigKey::Text},
    {"texturePath", DemoConfigKey::Text},
    {"fullScreen", DemoConfigKey::Bool},
    {"softwareVertex", DemoConfigKey::Bool},
    {"createMidi", DemoConfigKey::Bool},
    {"16BitTarget", DemoConfigKey::Bool},
    {"isGlow", DemoConfigKey::Bool},
    {"isStencil", DemoConfigKey::Bool},
    {"isGerman", DemoConfigKey::Bool},
    {"16BitTextures", DemoConfigKey::Bool},
    {"screenWidth", DemoConfigKey::Int},
    {"screenHeight", DemoConfigKey::Int},
    {"fastStart", DemoConfigKey::Bool},
    {"musicOn", DemoConfigKey::Bool},
    {"antialias", DemoConfigKey::Int},
    {"renderOut", DemoConfigKey::Bool},
    {"jpegQuality", DemoConfigKey::Int},
    {"jpegPrefix", DemoConfigKey::Text},
    {"frameRate", DemoConfigKey::Int, true},
    {"renderOutX", DemoConfigKey::Int, true},
    {"renderOutY", DemoConfigKey::Int, true},
    {"stencilShadows", DemoConfigKey::Bool},
    {"demoFileName", DemoConfigKey::Text},
    {"musicFileName", DemoConfigKey::Text},
    {"waitForSyncSignal", DemoConfigKey::Bool},
    {"noRender", DemoConfigKey::Bool},
    {"saveDemo", DemoConfigKey::Bool},
    {"midiInputPort", DemoConfigKey::Text},
    {"fileCount", DemoConfigKey::Int},
    {"waitForFader", DemoConfigKey::Bool},
    {"useFirstFileCam", DemoConfigKey::Bool},
    {"skyBoxFileName", DemoConfigKey::Text},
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

void IniFile::loadIniFile(const String& name)
{
    bool exists = false;
    String path = makePath(name, "cfg", "main", &exists);
    if (!exists) {
        fatalError((String("IniFile::loadIniFile - file not found:") + path).getCString());
        return;
    }
    // The configuration always comes from disk and is never recorded for a container.
    bool savedUse = useContainer;
    bool savedGenerate = generateContainer;
    useContainer = false;
    generateContainer = false;
    parser.loadFile(path);
    useContainer = savedUse;
    generateContainer = savedGenerate;
    parseEntries(name + ".cfg");
}

void IniFile::parseText(const char* bytes, int size, const String& shownName)
{
    parser.setText(bytes, size);
    parseEntries(shownName);
}

void IniFile::clear()
{
    entries.clear();
    origins.clear();
    reportedMissing.clear();
}

void IniFile::parseEntries(const String& shownName)
{
    shownFileName = shownName;
    int position = 0;
    while (position < parser.getFileSize()) {
        String key = parser.nextToken(position);
        if (key.isEmpty())
            break; // only blanks or a comment were left
        const int line = parser.lineAt(position);
        if (parser.nextIsOnLaterLine(position)) {
            // Taking the next line's key as this one's value would shift every later pair.
            userFileWarning(shownName + " line " + line + ": key without a value");
            continue;
        }
        Origin origin;
        origin.line = line;
        bool closed = true;
        String value = parser.nextQuotedStringInLine(position, closed);
        IniFileEntry entry;
        entry.name = key;
        if (value != "-empty-") {
            entry.type = IniFileEntry::TypeString;
            entry.stringValue = value;
            origin.quoted = true;
            // Taking the next lines into the text would swallow their keys.
            if (!closed)
                userFileWarning(shownName + " line " + line + ": " + key + " \"" + value +
                                " has no closing quotation mark; taken to the line's end as \"" + value + "\"");
        } else {
            value = parser.nextToken(position);
            int earlier = findEntry(value);
            if (earlier >= 0) {
                entry = entries[earlier];
                entry.name = key;
                origin.reference = true;
            } else if (value == "true" || value == "false" || value == "TRUE" || value == "FALSE") {
                entry.type = IniFileEntry::TypeBool;
                entry.boolValue = value.getBool();
            } else {
                entry.type = IniFileEntry::TypeFloat;
                entry.floatValue = value.getFloat();
            }
        }
        origin.text = value.getCString();
        entries.add(entry);
        origins.push_back(origin);
    }
    parser.releaseText();
}

namespace {

// Optional sign, digits with at most one '.', an optional exponent: a number as written.
bool isPlainNumber(const std::string& text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return false;
    if (i < text.size() && text[i] == 'e') {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == from)
            return false;
    }
    return i == text.size();
}

std::string lowered(const char* text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return result;
}

String floatText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return String(text);
}

} // namespace

void IniFile::warnAboutSlips(const DemoConfigKey* keys, int count)
{
    // What the program's getter gives for the key, without the look-up's debug line.
    auto takenAs = [this](const DemoConfigKey& key) -> String {
        const int at = findEntry(key.name);
        const IniFileEntry* entry = at >= 0 ? &entries[at] : nullptr;
        const bool isFloat = entry && entry->type == IniFileEntry::TypeFloat;
        switch (key.getter) {
        case DemoConfigKey::Bool:
            return entry && entry->type == IniFileEntry::TypeBool && entry->boolValue ? "true" : "false";
        case DemoConfigKey::Int:
            return String(truncatedToInt(isFloat ? entry->floatValue : 0.0f));
        case DemoConfigKey::Float:
            return floatText(isFloat ? entry->floatValue : 0.0f);
        case DemoConfigKey::Text:
            return String("\"") + (entry && entry->type == IniFileEntry::TypeString ? entry->stringValue : String()) + "\"";
        }
        return String();
    };
    auto asWritten = [this](int i) {
        const Origin& origin = origins[std::size_t(i)];
        return origin.quoted ? "\"" + origin.text + "\"" : origin.text;
    };
    std::vector<std::pair<int, String>> warnings;
    const int known = entries.getSize() < int(origins.size()) ? entries.getSize() : int(origins.size());
    for (int i = 0; i < known; ++i) {
        const Origin& origin = origins[std::size_t(i)];
        const String& name = entries[i].name;
        const String at = shownFileName + " line " + origin.line + ": ";
        const int first = findEntry(name);
        if (first != i) {
            warnings.emplace_back(origin.line, at + name + " given again, this one ignored; the first, on line " +
                                                   origins[std::size_t(first)].line + ", is taken: " +
                                                   asWritten(first).c_str());
            continue;
        }
        const DemoConfigKey* key = nullptr;
        const DemoConfigKey* otherCase = nullptr;
        for (int k = 0; k < count && !key; ++k) {
            if (name == keys[k].name)
                key = &keys[k];
            else if (lowered(name.getCString()) == lowered(keys[k].name))
                otherCase = &keys[k];
        }
        if (!key) {
            if (otherCase) {
                const int given = findEntry(otherCase->name);
                String taken = String(otherCase->name) + " taken as " + takenAs(*otherCase);
                if (given >= 0)
                    taken += String(" from line ") + origins[std::size_t(given)].line;
                warnings.emplace_back(origin.line, at + name + " ignored (keys match case exactly); " + taken);
            }
            continue;
        }
        const int type = entries[i].type;
        const String written = String(key->name) + " " + asWritten(i).c_str();
        switch (key->getter) {
        case DemoConfigKey::Bool:
            if (type != IniFileEntry::TypeBool)
                warnings.emplace_back(origin.line, at + written + " is not true or false; taken as " + takenAs(*key));
            break;
        case DemoConfigKey::Int:
        case DemoConfigKey::Float:
            if (key->valueCheckedByReader)
                break;
            if (type == IniFileEntry::TypeBool ||
                (type == IniFileEntry::TypeFloat && !origin.reference && !isPlainNumber(origin.text)))
                warnings.emplace_back(origin.line, at + written + " is not a number; taken as " + takenAs(*key));
            else if (type == IniFileEntry::TypeString)
                warnings.emplace_back(origin.line, at + written + " is text, not a number; taken as " + takenAs(*key));
            break;
        case DemoConfigKey::Text:
            if (type != IniFileEntry::TypeString)
                warnings.emplace_back(origin.line,
                                      at + written + " is not in quotation marks; taken as " + takenAs(*key));
            break;
        }
    }
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const std::pair<int, String>& a, const std::pair<int, String>& b) { return a.first < b.first; });
    for (const auto& warning : warnings)
        userFileWarning(warning.second);
}

int IniFile::findEntry(const String& key) const
{
    for (int i = 0; i < entries.getSize(); ++i) {
        if (entries[i].name == key)
            return i;
    }
    return -1;
}

int IniFile::searchEntry(const String& key)
{
    int index = findEntry(key);
    if (index < 0 && reportedMissing.insert(key.getCString()).second)
        debugOutput((String("IniFile::searchEntry - IniFile variable not found:") + key).getCString());
    return index;
}

float IniFile::getFloat(const String& key)
{
    int index = searchEntry(key);
    if (index >= 0 && entries[index].type == IniFileEntry::TypeFloat)
        return entries[index].floatValue;
    return 0.0f;
}

int IniFile::getInt(const String& key)
{
    return truncatedToInt(getFloat(key));
}

int IniFile::truncatedToInt(float value)
{
    // Truncation toward zero; values beyond the integer range saturate.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

bool IniFile::getBool(const String& key)
{
    int index = searchEntry(key);
    if (index >= 0 && entries[index].type == IniFileEntry::TypeBool)
        return entries[index].boolValue;
    return false;
}

String IniFile::getString(const String& key)
{
    int index = searchEntry(key);
    if (index >= 0 && entries[index].type == IniFileEntry::TypeString)
        return entries[index].stringValue;
    return String();
}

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

void loadDemoConfig()
{
    demoConfig.loadIniFile("demo");
    demoConfig.warnAboutSlips(demoConfigKeys, kDemoConfigKeyCount);
}
