#include "app/CommandLine.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Row {
    const char* commandLine;
    const char* loadedObject; // null: not set
    const char* objectPath;
    const char* vrmlPath;
};

// Whether the key exists.
bool has(IniFile& config, const char* key)
{
    for (int i = 0; i < config.getEntryCount(); ++i)
        if (config.getEntry(i).name == key)
            return true;
    return false;
}

void expectKey(IniFile& config, const char* key, const char* expected)
{
    ASSERT_EQ(has(config, key), expected != nullptr) << key;
    if (expected) {
        EXPECT_STREQ(config.getString(key).getCString(), expected) << key;
    }
}

} // namespace

TEST(CommandLine, PathBecomesObjectNameAndDirectory)
{
    const Row rows[] = {
        {"C:\\scenes\\city.QVN", "city", "C:\\scenes\\", nullptr},
        {"C:\\scenes\\city.wrl", "city", nullptr, "C:\\scenes\\"},
        {"city.wrl", "city", nullptr, ""},
        {"C:\\scenes\\city.jpg", "city", nullptr, nullptr},
        {"/home/demo/scenes/city.tar.qvn", "city", "/home/demo/scenes/", nullptr},
        {"", nullptr, nullptr, nullptr},
        {"   ", nullptr, nullptr, nullptr},
        // A quoted path with blanks is the path without its quotes.
        {"\"C:\\my scenes\\big city.qvn\"", "big city", "C:\\my scenes\\", nullptr},
        {"  \"C:\\my scenes\\big city.qvn\"  ", "big city", "C:\\my scenes\\", nullptr},
        {"\"\"", nullptr, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("command line [") + row.commandLine + "]");
        IniFile config;
        applyCommandLine(row.commandLine, config);
        expectKey(config, "loadedObject", row.loadedObject);
        expectKey(config, "objectPath", row.objectPath);
        expectKey(config, "vrmlPath", row.vrmlPath);
    }
}

TEST(CommandLine, QuotedPathEqualsTheUnquotedOne)
{
    EXPECT_STREQ(commandLinePath("\"C:\\my scenes\\city.wrl\"").getCString(), "C:\\my scenes\\city.wrl");
    EXPECT_STREQ(commandLinePath(" C:\\scenes\\city.wrl ").getCString(), "C:\\scenes\\city.wrl");
    // Only one pair, and only when it surrounds the whole path.
    EXPECT_STREQ(commandLinePath("\"\"a.qvn\"\"").getCString(), "\"a.qvn\"");
    EXPECT_STREQ(commandLinePath("\"a.qvn").getCString(), "\"a.qvn");
}

TEST(CommandLine, ConfiguredValuesAreReplaced)
{
    IniFile config;
    const std::string text = "loadedObject \"old\"\nobjectPath \"objects/\"\nvrmlPath \"vrml/\"\n";
    config.parseText(text.c_str(), int(text.size()));
    applyCommandLine("D:\\x\\tower.qvn", config);
    EXPECT_STREQ(config.getString("loadedObject").getCString(), "tower");
    EXPECT_STREQ(config.getString("objectPath").getCString(), "D:\\x\\");
    EXPECT_STREQ(config.getString("vrmlPath").getCString(), "vrml/");
}

// At start-up, a category the command line points at a scene's folder keeps the folder
// configured before as the file layer's fallback: the data set's scenes stay reachable and
// the named folder wins for a name both hold. A later start drops the fallbacks.
TEST(CommandLine, DataFoldersStayReachableBehindTheScenesFolder)
{
    TempDirectory data;
    TempDirectory scenes;
    data.write("vrml/marker.wrl", "#VRML V2.0 utf8\n");
    data.write("vrml/both.wrl", "#VRML V2.0 utf8\n");
    scenes.write("both.wrl", "#VRML V2.0 utf8\n");
    scenes.write("city.wrl", "#VRML V2.0 utf8\n");
    const String savedBase = baseDirectory;
    baseDirectory = data.path().c_str();
    const std::string text = "vrmlPath \"vrml/\"\nobjectPath \"objects/\"\n";
    demoConfig.clear();
    demoConfig.parseText(text.c_str(), int(text.size()));

    applyCommandLineKeepingDataFolders((scenes.path() + "city.wrl").c_str(), demoConfig);
    bool exists = false;
    EXPECT_EQ(std::string(makePath("city", "wrl", "vrml", &exists).getCString()), scenes.path() + "city.wrl");
    EXPECT_TRUE(exists);
    EXPECT_EQ(std::string(makePath("marker", "wrl", "vrml", &exists).getCString()), data.path() + "vrml/marker.wrl");
    EXPECT_TRUE(exists);
    EXPECT_EQ(std::string(makePath("both", "wrl", "vrml", &exists).getCString()), scenes.path() + "both.wrl");
    // A name neither holds is asked of the named folder.
    EXPECT_EQ(std::string(makePath("none", "wrl", "vrml", &exists).getCString()), scenes.path() + "none.wrl");
    EXPECT_FALSE(exists);
    // The cache folder was not redirected: no fallback there.
    EXPECT_EQ(std::string(makePath("marker", "qvn", "qvn").getCString()), data.path() + "objects/marker.qvn");

    applyCommandLineKeepingDataFolders("", demoConfig);
    makePath("marker", "wrl", "vrml", &exists);
    EXPECT_FALSE(exists);

    demoConfig.clear();
    baseDirectory = savedBase;
}
