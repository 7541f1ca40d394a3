#include "app/CommandLine.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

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
        {"C:\\scenes\\city.jpg", "city", nullptr, nullptr},
        // The name goes up to the last dot; a folder's dots are the folder's.
        {"/home/demo/scenes/city.tar.qvn", "city.tar", "/home/demo/scenes/", nullptr},
        {"/home/me/room.v2.wrl", "room.v2", nullptr, "/home/me/"},
        {"/home/me/my.scenes/room.wrl", "room", nullptr, "/home/me/my.scenes/"},
        {"C:\\my.scenes\\room.v2.WRL", "room.v2", nullptr, "C:\\my.scenes\\"},
        {"/home/me/.room.wrl", ".room", nullptr, "/home/me/"},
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

// The program's start: the base directory, the current folder, the configuration and the file
// layer's fallbacks are put back after each test.
class CommandLineStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedBase = baseDirectory;
        char* here = getcwd(nullptr, 0);
        savedFolder = here ? here : "/";
        std::free(here);
        demoConfig.clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(savedFolder.c_str()), 0);
        applyCommandLineKeepingDataFolders("", demoConfig);
        demoConfig.clear();
        baseDirectory = savedBase;
    }

    String savedBase;
    std::string savedFolder;
};

// At start-up, a category the command line points at a scene's folder keeps the folder
// configured before as the file layer's fallback: the data set's scenes stay reachable and
// the named folder wins for a name both hold. A later start drops the fallbacks.
TEST_F(CommandLineStart, DataFoldersStayReachableBehindTheScenesFolder)
{
    TempDirectory data;
    TempDirectory scenes;
    data.write("vrml/marker.wrl", "#VRML V2.0 utf8\n");
    data.write("vrml/both.wrl", "#VRML V2.0 utf8\n");
    scenes.write("both.wrl", "#VRML V2.0 utf8\n");
    scenes.write("city.wrl", "#VRML V2.0 utf8\n");
    baseDirectory = data.path().c_str();
    const std::string text = "vrmlPath \"vrml/\"\nobjectPath \"objects/\"\n";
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
}

// A relative path is taken from the current folder, not the program's (a path typed in a
// shell); an absolute one stays as it is.
TEST_F(CommandLineStart, ARelativePathIsTakenFromTheCurrentFolder)
{
    TempDirectory program;
    TempDirectory here;
    here.write("scenes/x.wrl", "#VRML V2.0 utf8\n");
    here.write("scenes/y.qvn", "cache");
    here.write("work/z.wrl", "#VRML V2.0 utf8\n");
    here.write("my.scenes/room.v2.wrl", "#VRML V2.0 utf8\n");
    here.write("work/.room.wrl", "#VRML V2.0 utf8\n");
    baseDirectory = program.path().c_str();
    ASSERT_EQ(chdir((here.path() + "work").c_str()), 0);

    const struct {
        const char* commandLine;
        const char* name;
        const char* extension;
        const char* category;
        std::string folder;
    } cases[] = {
        {"../scenes/x.wrl", "x", "wrl", "vrml", here.path() + "work/../scenes/"},
        {"\"../scenes/y.qvn\"", "y", "qvn", "qvn", here.path() + "work/../scenes/"},
        {"z.wrl", "z", "wrl", "vrml", here.path() + "work/"},
        {"./z.wrl", "z", "wrl", "vrml", here.path() + "work/./"},
        {"../my.scenes/room.v2.wrl", "room.v2", "wrl", "vrml", here.path() + "work/../my.scenes/"},
        {"./.room.wrl", ".room", "wrl", "vrml", here.path() + "work/./"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        demoConfig.clear();
        applyCommandLineKeepingDataFolders(c.commandLine, demoConfig);
        EXPECT_STREQ(demoConfig.getString("loadedObject").getCString(), c.name);
        bool exists = false;
        const String path = makePath(c.name, c.extension, c.category, &exists);
        EXPECT_TRUE(exists);
        EXPECT_EQ(std::string(path.getCString()), c.folder + c.name + "." + c.extension);
    }
    demoConfig.clear();
    applyCommandLine((here.path() + "scenes/x.wrl").c_str(), demoConfig);
    EXPECT_EQ(std::string(demoConfig.getString("vrmlPath").getCString()), here.path() + "scenes/");
}

// The program's arguments: one path, or --help; an option it lacks and two paths are
// refused, and a path that is empty is said and runs as no path does.
TEST(CommandLine, ArgumentsAreOnePathOrHelp)
{
    const struct {
        std::vector<const char*> arguments;
        CommandLineRequest::Action action;
        const char* text;
        const char* note;
    } rows[] = {
        {{}, CommandLineRequest::Run, "", ""},
        {{"/scenes/city.wrl"}, CommandLineRequest::Run, "/scenes/city.wrl", ""},
        {{"--help"}, CommandLineRequest::Usage, "", ""},
        {{"-"}, CommandLineRequest::Run, "-", ""},
        {{"-v"}, CommandLineRequest::Refuse, "command line: -v is no option (demo --help says what is)", ""},
        {{"/my", "scene.wrl"}, CommandLineRequest::Refuse,
         "command line: 2 paths given (/my scene.wrl); the program shows one scene (a path with blanks goes in "
         "quotation marks)",
         ""},
        {{""}, CommandLineRequest::Run, "",
         "command line: an empty path (\"\") names no scene; the run goes on as without one"},
        {{"  "}, CommandLineRequest::Run, "  ",
         "command line: an empty path (\"  \") names no scene; the run goes on as without one"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.empty() ? "(none)" : row.arguments[0]);
        const CommandLineRequest request = readArguments(int(row.arguments.size()), row.arguments.data());
        EXPECT_EQ(request.action, row.action);
        if (row.action != CommandLineRequest::Usage) {
            EXPECT_EQ(request.text, row.text);
        }
        EXPECT_EQ(request.note, row.note);
    }
}
