#include "core/IniFile.h"

#include "core/Debug.h"
#include "core/FileIO.h"

#include <cmath>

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
    {"frameRate", DemoConfigKey::Int},
    {"renderOutX", DemoConfigKey::Int},
    {"renderOutY", DemoConfigKey::Int},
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
    reportedMissing.clear();
}

void IniFile::parseEntries(const String& shownName)
{
    int position = 0;
    while (position < parser.getFileSize()) {
        String key = parser.nextToken(position);
        if (key.isEmpty())
            break; // only blanks or a comment were left
        if (parser.nextIsOnLaterLine(position)) {
            // Taking the next line's key as this one's value would shift every later pair.
            userFileWarning(shownName + " line " + parser.lineAt(position) + ": key without a value");
            continue;
        }
        String value = parser.nextQuotedString(position);
        IniFileEntry entry;
        entry.name = key;
        if (value != "-empty-") {
            entry.type = IniFileEntry::TypeString;
            entry.stringValue = value;
        } else {
            value = parser.nextToken(position);
            int earlier = findEntry(value);
            if (earlier >= 0) {
                entry = entries[earlier];
                entry.name = key;
            } else if (value == "true" || value == "false" || value == "TRUE" || value == "FALSE") {
                entry.type = IniFileEntry::TypeBool;
                entry.boolValue = value.getBool();
            } else {
                entry.type = IniFileEntry::TypeFloat;
                entry.floatValue = value.getFloat();
            }
        }
        entries.add(entry);
    }
    parser.releaseText();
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
    float value = getFloat(key);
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
}
