#include "core/IniFile.h"
#include "core/Parser.h"

#include "tests/core/FileLayerFixture.h"
#include "tests/support/Utf8Letters.h"

#include <cfloat>
#include <cmath>
#include <sys/stat.h>

using IniFileTest = FileLayerFixture;

TEST_F(IniFileTest, ValuesAreTypedByTheirSpelling)
{
    config("musicOn yes\n"
           "screenWidth 800.9\n"
           "jpegPrefix frame\n"
           "a 5\tb a\r\n"
           "k 1 k 2\n"
           "fullScreen TRUE isGlow false\n"
           "path \"C:\\data dir\\\"\n"
           "neg -7.5 exp 1.5e2 big 99999999999\n"
           "# a comment line\n"
           "mode 3 # trailing comment");
    EXPECT_FALSE(demoConfig.getBool("musicOn"));
    EXPECT_EQ(demoConfig.getFloat("musicOn"), 0.0f);
    EXPECT_FALSE(capture.contains("String::getBool - fq"));
    EXPECT_EQ(demoConfig.getInt("screenWidth"), 800);
    EXPECT_EQ(std::string(demoConfig.getString("jpegPrefix").getCString()), "");
    EXPECT_EQ(demoConfig.getFloat("b"), 5.0f);
    EXPECT_EQ(demoConfig.getInt("k"), 1);
    EXPECT_TRUE(demoConfig.getBool("fullScreen"));
    EXPECT_FALSE(demoConfig.getBool("isGlow"));
    EXPECT_EQ(std::string(demoConfig.getString("path").getCString()), "C:\\data dir\\");
    EXPECT_EQ(demoConfig.getInt("neg"), -7);
    EXPECT_EQ(demoConfig.getFloat("exp"), 150.0f);
    EXPECT_EQ(demoConfig.getInt("big"), 2147483647);
    EXPECT_EQ(demoConfig.getInt("mode"), 3);
    // A key of another type reads like a missing one.
    EXPECT_EQ(std::string(demoConfig.getString("mode").getCString()), "");
    EXPECT_FALSE(demoConfig.getBool("path"));
    capture.clear();
    EXPECT_EQ(demoConfig.getInt("nothing"), 0);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"IniFile::searchEntry - IniFile variable not found:nothing"});
    // "mode" is the last entry: the comment at the end without a line break adds nothing.
    EXPECT_EQ(std::string(demoConfig.getEntry(demoConfig.getEntryCount() - 1).name.getCString()), "mode");
}

namespace {

std::vector<std::string> entryNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < demoConfig.getEntryCount(); ++i)
        names.push_back(demoConfig.getEntry(i).name.getCString());
    return names;
}

} // namespace

// A key whose value is not on its line costs that key alone: the next line starts with the
// next key, and one line names the place.
TEST_F(IniFileTest, AKeyWithoutItsValueLosesThatKeyOnly)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
        const char* report; // nullptr: nothing reported
    };
    const Case cases[] = {
        {"mode 1\njpegPrefix\nfastStart true\nframeRate 25\n", {"mode", "fastStart", "frameRate"},
         "demo.cfg line 2: jpegPrefix has no value; ignored"},
        // The same file with the value present reads as it always did.
        {"mode 1\njpegPrefix \"shot\"\nfastStart true\nframeRate 25\n", {"mode", "jpegPrefix", "fastStart", "frameRate"},
         nullptr},
        {"mode 1\r\n\r\n  jpegPrefix   # its value was deleted\r\nfastStart true\r\n", {"mode", "fastStart"},
         "demo.cfg line 3: jpegPrefix has no value; ignored"},
        {"mode 1\rjpegPrefix\rfastStart true", {"mode", "fastStart"}, "demo.cfg line 2: jpegPrefix has no value; ignored"},
        // The last key with nothing after it.
        {"mode 1\nfastStart", {"mode"}, "demo.cfg line 2: fastStart has no value; ignored"},
        {"# only a comment\nmode 1 fastStart true", {"mode", "fastStart"}, nullptr},
    };
    for (const Case& c : cases) {
        capture.clear();
        config(c.text);
        EXPECT_EQ(entryNames(), c.names) << c.text;
        if (c.report) {
            EXPECT_EQ(capture.lines(), std::vector<std::string>{c.report}) << c.text;
            // A mistake in the user's own file: on stderr as well as in the log.
            EXPECT_EQ(capture.userLines(), std::vector<std::string>{c.report}) << c.text;
        } else {
            EXPECT_TRUE(capture.lines().empty()) << c.text;
        }
    }
    config("mode 1\njpegPrefix\nfastStart true\nframeRate 25\n");
    EXPECT_TRUE(demoConfig.getBool("fastStart"));
    EXPECT_EQ(demoConfig.getInt("frameRate"), 25);
}

// A quoted value whose closing quotation mark is missing ends at its line's end: the keys
// below it stay keys, and the warning names the line where the quote opened.
TEST_F(IniFileTest, AnUnclosedQuoteEndsAtItsLine)
{
    struct Case {
        const char* text;
        const char* prefix;
    };
    const Case cases[] = {
        {"mode 1\njpegPrefix \"shot\nfastStart true\nframeRate 25\nrenderOutX 64\n", "shot"},
        {"mode 1\r\njpegPrefix \"shot\r\nfastStart true\r\nframeRate 25\r\nrenderOutX 64\r\n", "shot"},
        {"mode 1\njpegPrefix \"shot # not a comment\nfastStart true\nframeRate 25\nrenderOutX 64", "shot # not a comment"},
    };
    for (const Case& c : cases) {
        capture.clear();
        config(c.text);
        EXPECT_EQ(entryNames(), (std::vector<std::string>{"mode", "jpegPrefix", "fastStart", "frameRate", "renderOutX"}))
            << c.text;
        EXPECT_EQ(std::string(demoConfig.getString("jpegPrefix").getCString()), c.prefix);
        EXPECT_TRUE(demoConfig.getBool("fastStart"));
        EXPECT_EQ(demoConfig.getInt("renderOutX"), 64);
        const std::string warning = std::string("demo.cfg line 2: jpegPrefix \"") + c.prefix +
                                    " has no closing quotation mark; taken to the line's end as \"" + c.prefix + "\"";
        EXPECT_EQ(capture.userLines(), std::vector<std::string>{warning}) << c.text;
    }
    // A closed quote reads as it always did, blanks and all.
    capture.clear();
    config("jpegPrefix \"my shot\" mode 2");
    EXPECT_EQ(std::string(demoConfig.getString("jpegPrefix").getCString()), "my shot");
    EXPECT_EQ(demoConfig.getInt("mode"), 2);
    EXPECT_TRUE(capture.userLines().empty());
}

// The slips a person makes writing demo.cfg each get one line naming the line, the key and
// what was taken; what is read stays the same.
TEST_F(IniFileTest, CommonSlipsAreNamedWithWhatWasTaken)
{
    struct Case {
        const char* text;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"mode 1\nrenderOut yes\n", {"demo.cfg line 2: renderOut yes is not true or false; taken as false"}},
        {"renderOut 1\n", {"demo.cfg line 1: renderOut 1 is not true or false; taken as false"}},
        {"renderOut \"true\"\n", {"demo.cfg line 1: renderOut \"true\" is not true or false; taken as false"}},
        {"renderout true\n", {"demo.cfg line 1: renderout ignored (keys match case exactly); renderOut taken as false"}},
        {"renderout true\nrenderOut TRUE\n",
         {"demo.cfg line 1: renderout ignored (keys match case exactly); renderOut taken as true from line 2"}},
        {"mode five\n", {"demo.cfg line 1: mode five is not a number; taken as 0"}},
        {"ObjectBright bright\n", {"demo.cfg line 1: ObjectBright bright is not a number; taken as 0"}},
        {"jpegQuality true\n", {"demo.cfg line 1: jpegQuality true is not a number; taken as 0"}},
        {"mode \"2\"\n", {"demo.cfg line 1: mode \"2\" is text, not a number; taken as 0"}},
        // Render-out refuses a rate or size it cannot use with a line of its own.
        {"frameRate \"25\"\nrenderOutX none\nrenderOutY true\n", {}},
        {"jpegPrefix frame\n", {"demo.cfg line 1: jpegPrefix frame is not in quotation marks; taken as \"\""}},
        {"mode 4\nfastStart true\nmode 5\n",
         {"demo.cfg line 3: mode given again, this one ignored; the first, on line 1, is taken: 4"}},
        {"jpegPrefix \"a\"\n\njpegPrefix \"b\"\n",
         {"demo.cfg line 3: jpegPrefix given again, this one ignored; the first, on line 1, is taken: \"a\""}},
        // Each slip its own line, in the file's order; a slip in the first of two equal keys
        // is said where the second is ignored, in one line.
        {"mode five\nrenderout true\nmode 2\n",
         {"demo.cfg line 2: renderout ignored (keys match case exactly); renderOut taken as false",
          "demo.cfg line 3: mode given again, this one ignored; the first, on line 1, is taken: mode five is not a "
          "number; taken as 0"}},
        {"isGlow yes\nisGlow true\n",
         {"demo.cfg line 2: isGlow given again, this one ignored; the first, on line 1, is taken: isGlow yes is not "
          "true or false; taken as false"}},
        // A key the program does not read: the nearest it reads when a slip of the pen is likely.
        {"rendrOut true\n", {"demo.cfg line 1: rendrOut is no key; did you mean renderOut?"}},
        {"scrennWidth 800\n", {"demo.cfg line 1: scrennWidth is no key; did you mean screenWidth?"}},
        {"myOwnKey yes\n", {"demo.cfg line 1: myOwnKey is no key of the program; ignored"}},
        // A number is a number to its end.
        {"mouseScaleX 1,5\n",
         {"demo.cfg line 1: mouseScaleX 1,5 is not a number (a decimal point is written \".\"); taken as 1"}},
        {"renderOutX 1280x720\n", {"demo.cfg line 1: renderOutX 1280x720 is not a number; taken as 1280"}},
        {"screenWidth 640px\n", {"demo.cfg line 1: screenWidth 640px is not a number; taken as 640"}},
        // What the engine cannot use is named with what it takes.
        {"screenWidth 0\nscreenHeight -480\njpegQuality 150\n",
         {"demo.cfg line 1: screenWidth 0 is below 1; taken as 640", "demo.cfg line 2: screenHeight -480 is below 1; "
          "taken as 480", "demo.cfg line 3: jpegQuality 150 is above 100; taken as 100"}},
        // A folder ends in its separator; a file is named without the extension the program adds.
        {"vrmlPath \"data/vrml\"\n", {"demo.cfg line 1: vrmlPath \"data/vrml\" does not end in \"/\"; taken as "
                                      "\"data/vrml/\""}},
        {"musicFileName \"music.ogg\"\nloadedObject \"My Scene.WRL\"\n",
         {"demo.cfg line 1: musicFileName \"music.ogg\" names the file with its extension, which the program adds; "
          "taken as \"music\"",
          "demo.cfg line 2: loadedObject \"My Scene.WRL\" names the file with its extension, which the program adds; "
          "taken as \"My Scene\""}},
        // A byte-order mark is read past: the first key is a key.
        {"\xEF\xBB\xBF" "mode 1\nmode 2\n",
         {"demo.cfg line 2: mode given again, this one ignored; the first, on line 1, is taken: 1"}},
        // What is no slip: numbers as they are written, an earlier key as a value.
        {"mode 1\nframeRate 25\nscreenWidth 800.0\nObjectBright 1.0\nmouseScaleX -0.5\nmouseScaleY 2e1\n"
         "screenHeight screenWidth\nfastStart FALSE\njpegPrefix \"\"\nvrmlPath \"\"\ntexturePath \"C:\\tex\\\"\n",
         {}},
    };
    for (const Case& c : cases) {
        capture.clear();
        dir.write("demo.cfg", c.text);
        demoConfig.clear();
        loadDemoConfig();
        EXPECT_EQ(capture.userLines(), c.warnings) << c.text;
    }
    // The behaviour stays: the first of two keys wins, a slip reads as the getter reads it.
    dir.write("demo.cfg", "mode 4\nrenderOut yes\nmode 5\nrenderout true\n");
    demoConfig.clear();
    loadDemoConfig();
    EXPECT_EQ(demoConfig.getInt("mode"), 4);
    EXPECT_FALSE(demoConfig.getBool("renderOut"));
    // What the warnings say was taken is what the getters give.
    dir.write("demo.cfg", "mouseScaleX 1,5\nscreenWidth 0\njpegQuality 150\nvrmlPath \"data/vrml\"\n"
                          "musicFileName \"music.OGG\"\n");
    demoConfig.clear();
    loadDemoConfig();
    EXPECT_EQ(demoConfig.getFloat("mouseScaleX"), 1.0f);
    EXPECT_EQ(demoConfig.getInt("screenWidth"), 640);
    EXPECT_EQ(demoConfig.getInt("jpegQuality"), 100);
    EXPECT_STREQ(demoConfig.getString("vrmlPath").getCString(), "data/vrml/");
    EXPECT_STREQ(demoConfig.getString("musicFileName").getCString(), "music");
}

// A number the key cannot hold, a fraction for a whole number and a word too many after a
// value: each named with what was taken, which is what the getter gives.
TEST_F(IniFileTest, NumbersBeyondTheKeyFractionsAndExtraWordsAreNamed)
{
    struct Case {
        const char* text;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"screenWidth 99999999999\n",
         {"demo.cfg line 1: screenWidth 99999999999 is above 2147483647; taken as 2147483647"}},
        {"screenWidth 1e999\n", {"demo.cfg line 1: screenWidth 1e999 is above 2147483647; taken as 2147483647"}},
        {"mode -99999999999\n", {"demo.cfg line 1: mode -99999999999 is below -2147483648; taken as -2147483648"}},
        {"ObjectBright 1e999\n", {"demo.cfg line 1: ObjectBright 1e999 is above 3.40282e+38; taken as 3.40282e+38"}},
        {"mouseScaleX -1e39\n", {"demo.cfg line 1: mouseScaleX -1e39 is below -3.40282e+38; taken as -3.40282e+38"}},
        {"screenWidth 640.5\nframeRate 25.5\n",
         {"demo.cfg line 1: screenWidth 640.5 is not a whole number; taken as 640",
          "demo.cfg line 2: frameRate 25.5 is not a whole number; taken as 25"}},
        // A rate render-out refuses it names itself.
        {"frameRate 0.5\n", {}},
        // A key naming an earlier one holds its number.
        {"mouseScaleX 2.5\nscreenWidth mouseScaleX\n",
         {"demo.cfg line 2: screenWidth mouseScaleX is not a whole number; taken as 2"}},
        {"mode 2 4\n", {"demo.cfg line 1: mode 2 4: the extra word 4 is ignored; taken as mode 2"}},
        {"screenWidth 640 480\nscreenHeight 480\n",
         {"demo.cfg line 1: screenWidth 640 480: the extra word 480 is ignored; taken as screenWidth 640"}},
        {"fullScreen false true\n",
         {"demo.cfg line 1: fullScreen false true: the extra word true is ignored; taken as fullScreen false"}},
        {"jpegPrefix \"shot\" 2 mode 3\n",
         {"demo.cfg line 1: jpegPrefix \"shot\" 2: the extra word 2 is ignored; taken as jpegPrefix \"shot\""}},
        // A second text is a word too many, never a key without its value; blanks and all.
        {"loadedObject \"gameScene\" \"viewerScene\"\n",
         {"demo.cfg line 1: loadedObject \"gameScene\" \"viewerScene\": the extra word \"viewerScene\" is ignored; "
          "taken as loadedObject \"gameScene\""}},
        {"jpegPrefix \"shot\" \"my frames\" mode 3\n",
         {"demo.cfg line 1: jpegPrefix \"shot\" \"my frames\": the extra word \"my frames\" is ignored; taken as "
          "jpegPrefix \"shot\""}},
        // Keys on one line stay keys; a number alone on a line is no extra word.
        {"mode 2 fastStart true\n", {}},
        {"mode 2\n4\n", {"demo.cfg line 2: 4 has no value; ignored"}},
    };
    for (const Case& c : cases) {
        capture.clear();
        dir.write("demo.cfg", c.text);
        demoConfig.clear();
        loadDemoConfig();
        EXPECT_EQ(capture.userLines(), c.warnings) << c.text;
    }
    dir.write("demo.cfg", "screenWidth 99999999999\nscreenHeight 480.9\nObjectBright 1e999\nmode 2 4\n"
                          "mouseScaleX -1e999\n");
    demoConfig.clear();
    loadDemoConfig();
    EXPECT_EQ(demoConfig.getInt("screenWidth"), 2147483647);
    EXPECT_EQ(demoConfig.getInt("screenHeight"), 480);
    EXPECT_EQ(demoConfig.getFloat("ObjectBright"), FLT_MAX);
    EXPECT_EQ(demoConfig.getFloat("mouseScaleX"), -FLT_MAX);
    EXPECT_EQ(demoConfig.getInt("mode"), 2);
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"screenWidth", "screenHeight", "ObjectBright", "mode", "mouseScaleX"}));
}

// Where the file belongs, a folder or a file that cannot be read is named as such, not as a
// file not found: the one text every reader of a data file gives.
TEST_F(IniFileTest, WhatStandsInAFilesPlaceIsNamed)
{
    ASSERT_EQ(::mkdir((dir.path() + "folder.txt").c_str(), 0777), 0);
    ASSERT_EQ(::symlink("loop.txt", (dir.path() + "loop.txt").c_str()), 0);
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"folder", dir.path() + "folder.txt is a folder, not a file"},
        {"loop", dir.path() + "loop.txt cannot be read (Too many levels of symbolic links)"},
        {"nosuch", "file not found:nosuch, looked for as " + dir.path() + "nosuch.txt"},
    };
    for (const Case& c : cases) {
        bool exists = true;
        const String path = makePath(c.name, "txt", "main", &exists);
        EXPECT_FALSE(exists) << c.name;
        EXPECT_EQ(std::string(fileNotFoundText(c.name, path, "main").getCString()), c.expected);
    }
}

// A file name that a key of demo.cfg did not give (a file cut short, a value not in quotation
// marks, "") is reported as that key, not as a file called ".jpg".
TEST_F(IniFileTest, AnEmptyFileNameNamesTheKeyThatGaveIt)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"mode 2\nskyBoxFileName\n", "no file name: skyBoxFileName is not set in demo.cfg"},
        {"skyBoxFileName sky\n", "no file name: skyBoxFileName sky on demo.cfg line 1 is not in quotation marks"},
        {"mode 2\nskyBoxFileName \"\"\n", "no file name: skyBoxFileName \"\" on demo.cfg line 2 names no file"},
    };
    for (const Case& c : cases) {
        dir.write("demo.cfg", c.text);
        demoConfig.clear();
        loadDemoConfig();
        const String name = demoConfig.getString("skyBoxFileName");
        EXPECT_STREQ(fileNotFoundText(name, makePath(name, "jpg", "textures"), "textures").getCString(), c.expected)
            << c.text;
    }
    // Unread, or a name given: the file itself is named.
    dir.write("demo.cfg", "mode 2\n");
    demoConfig.clear();
    loadDemoConfig();
    EXPECT_EQ(std::string(fileNotFoundText("", String((dir.path() + ".jpg").c_str()), "textures").getCString()).rfind("file not found:, "), 0u);
    demoConfig.getString("skyBoxFileName");
    EXPECT_EQ(std::string(fileNotFoundText("sky", String((dir.path() + "sky.jpg").c_str()), "textures").getCString()).rfind("file not found:sky, "),
              0u);
    // Each extension its key.
    EXPECT_STREQ(demoConfigUnsetFile("JPG").getCString(), "skyBoxFileName is not set in demo.cfg");
    EXPECT_STREQ(demoConfigUnsetFile("ogg").getCString(), "");
    demoConfig.getString("musicFileName");
    demoConfig.getString("loadedObject");
    EXPECT_STREQ(demoConfigUnsetFile("ogg").getCString(), "musicFileName is not set in demo.cfg");
    EXPECT_STREQ(demoConfigUnsetFile("qvn").getCString(), "loadedObject is not set in demo.cfg");
}

// A value the program takes from elsewhere (the command line's scene for loadedObject): a slip
// in the file's own value says so, and the value put in its place is taken.
TEST_F(IniFileTest, AKeyTakenFromElsewhereSaysSoAndIsReplaced)
{
    dir.write("demo.cfg", "mode 2\nloadedObject viewerScene\n");
    demoConfig.clear();
    demoConfig.takeElsewhere("loadedObject", "the command line's scene /s/city.wrl");
    loadDemoConfig();
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"demo.cfg line 2: loadedObject viewerScene is not in "
                                                            "quotation marks; the command line's scene /s/city.wrl "
                                                            "takes its place"});
    demoConfig.setString("loadedObject", "city");
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_STREQ(demoConfig.getString("loadedObject").getCString(), "city");
    // Without it, the slip is taken as the getter reads it; the next load forgets it.
    capture.clear();
    demoConfig.clear();
    loadDemoConfig();
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"demo.cfg line 2: loadedObject viewerScene is not in "
                                                            "quotation marks; taken as \"\""});
}

TEST_F(IniFileTest, TheReportNamesTheFileOnDisk)
{
    dir.write("demo.cfg", "fullScreen false\n\n\nscreenWidth\nscreenHeight 480\n");
    loadDemoConfig();
    EXPECT_EQ(capture.count("demo.cfg line 4: screenWidth has no value; ignored"), 1);
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"fullScreen", "screenHeight"}));
}

TEST_F(IniFileTest, AMissingKeyReadEveryFrameIsReportedOnce)
{
    config("mode 1\n");
    for (int frame = 0; frame < 100; ++frame) {
        demoConfig.getBool("noRender");
        demoConfig.getInt("frameRate");
    }
    demoConfig.getString("noRender");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"IniFile::searchEntry - IniFile variable not found:noRender",
                                                         "IniFile::searchEntry - IniFile variable not found:frameRate"}));
    // A new configuration reports afresh.
    capture.clear();
    config("mode 1\n");
    demoConfig.getBool("noRender");
    EXPECT_EQ(capture.count("IniFile::searchEntry - IniFile variable not found:noRender"), 1);
}

// "key = value", as other formats write it: the value after the sign is taken, with a line.
TEST_F(IniFileTest, AnEqualsSignBeforeTheValueIsNamedAndPassedOver)
{
    config("x = 3 y 4\nmode=2\njpegPrefix=\"shot\"\n");
    ASSERT_EQ(demoConfig.getEntryCount(), 4);
    EXPECT_EQ(std::string(demoConfig.getEntry(0).name.getCString()), "x");
    EXPECT_EQ(demoConfig.getEntry(0).floatValue, 3.0f);
    EXPECT_EQ(std::string(demoConfig.getEntry(1).name.getCString()), "y");
    EXPECT_EQ(demoConfig.getInt("mode"), 2);
    EXPECT_STREQ(demoConfig.getString("jpegPrefix").getCString(), "shot");
    const char* const apart = ": a key and its value stand apart by a blank, not \"=\"; taken as ";
    EXPECT_EQ(capture.userLines(), (std::vector<std::string>{std::string("demo.cfg line 1: x = 3") + apart + "x 3",
                                                             std::string("demo.cfg line 2: mode=2") + apart + "mode 2",
                                                             std::string("demo.cfg line 3: jpegPrefix=\"shot\"") + apart +
                                                                 "jpegPrefix \"shot\""}));
}

TEST_F(IniFileTest, SetStringReplacesAddsOrRefuses)
{
    config("loadedObject \"old\" mode 8");
    demoConfig.setString("loadedObject", "new");
    EXPECT_EQ(std::string(demoConfig.getString("loadedObject").getCString()), "new");
    capture.clear();
    demoConfig.setString("objectPath", "objects/");
    EXPECT_EQ(std::string(demoConfig.getString("objectPath").getCString()), "objects/");
    EXPECT_TRUE(capture.contains("IniFile::setString - var not found so adding new"));
    EXPECT_TRUE(capture.boxes().empty());
    demoConfig.setString("mode", "1");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"IniFile::setString - var is not string:mode"});
    EXPECT_EQ(demoConfig.getInt("mode"), 8);
}

TEST_F(IniFileTest, DemoConfigReadsEveryKeyTheProgramUses)
{
    // One value per key, of the type its getter reads.
    std::string text;
    for (int i = 0; i < kDemoConfigKeyCount; ++i) {
        const DemoConfigKey& key = demoConfigKeys[i];
        text += key.name;
        switch (key.getter) {
        case DemoConfigKey::Int: text += " " + std::to_string(i * 3) + "\n"; break;
        case DemoConfigKey::Bool: text += i % 2 ? " true\n" : " FALSE\n"; break;
        case DemoConfigKey::Float: text += " " + std::to_string(i) + ".5\n"; break;
        case DemoConfigKey::Text: text += " \"v" + std::to_string(i) + " x\\\"\n"; break;
        }
    }
    dir.write("demo.cfg", text);
    generateContainer = true;
    useContainer = true;
    demoContainer.init("c", true);
    loadDemoConfig();
    EXPECT_TRUE(capture.boxes().empty());
    // The configuration is never recorded for a container.
    EXPECT_EQ(demoContainer.getEntryCount(), 0);
    ASSERT_EQ(demoConfig.getEntryCount(), kDemoConfigKeyCount);
    for (int i = 0; i < kDemoConfigKeyCount; ++i) {
        const DemoConfigKey& key = demoConfigKeys[i];
        switch (key.getter) {
        case DemoConfigKey::Int: EXPECT_EQ(demoConfig.getInt(key.name), i * 3) << key.name; break;
        case DemoConfigKey::Bool: EXPECT_EQ(demoConfig.getBool(key.name), i % 2 == 1) << key.name; break;
        case DemoConfigKey::Float: EXPECT_EQ(demoConfig.getFloat(key.name), i + 0.5f) << key.name; break;
        case DemoConfigKey::Text:
            EXPECT_EQ(std::string(demoConfig.getString(key.name).getCString()), "v" + std::to_string(i) + " x\\")
                << key.name;
            break;
        }
    }
}

TEST_F(IniFileTest, AMissingDemoConfigIsFatal)
{
    loadDemoConfig();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"IniFile::loadIniFile - file not found:" + dir.path() + "demo.cfg"});
    EXPECT_TRUE(platform::isQuitPending());
    EXPECT_EQ(demoConfig.getEntryCount(), 0);
}

// A demo.cfg the program cannot take its keys from is fatal, with its cause: a start on the
// getters' zeros would be no run the user asked for.
TEST_F(IniFileTest, ADemoConfigWithoutKeysIsFatalWithItsCause)
{
    const std::string path = dir.path() + "demo.cfg";
    const std::string utf16("\xFF\xFEm\0o\0d\0e\0 \0001\0", 14);
    const struct {
        std::string bytes;
        std::string report;
    } cases[] = {
        {"", path + " is empty: the program needs its configuration"},
        {"# every line a comment\n\n", path + " holds no key: the program needs its configuration"},
        {utf16, path + " is in UTF-16; the program reads its configuration as ASCII or UTF-8"},
        {std::string("m\0o\0d\0e\0 \0001\0", 12), path + " is in UTF-16; the program reads its configuration as ASCII or UTF-8"},
    };
    for (const auto& c : cases) {
        capture.clear();
        platform::resetMessageQueue();
        dir.write("demo.cfg", c.bytes);
        demoConfig.clear();
        loadDemoConfig();
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"IniFile::loadIniFile - " + c.report});
        EXPECT_EQ(capture.userLines(), std::vector<std::string>{"IniFile::loadIniFile - " + c.report});
        EXPECT_EQ(demoConfig.getEntryCount(), 0);
    }
    // A folder where the file should be.
    ::unlink(path.c_str());
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    capture.clear();
    demoConfig.clear();
    loadDemoConfig();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"IniFile::loadIniFile - " + path + " is a folder, not a file"});
}

TEST_F(IniFileTest, ParserSplitsTokensAndCutsLongRuns)
{
    std::string text = "{a,b}(c)=[d] \"q w\" e\"f#g " + std::string(600, 'z') + " tail";
    Parser parser;
    parser.setText(text.data(), static_cast<int>(text.size()));
    int position = 0;
    std::vector<std::string> tokens;
    for (int i = 0; i < 13; ++i)
        tokens.push_back(parser.nextToken(position).getCString());
    EXPECT_EQ(tokens, (std::vector<std::string>{"{", "a", ",", "b", "}", "(", "c", ")", "=", "[", "d", "]", "\"q"}));
    EXPECT_EQ(std::string(parser.nextQuotedString(position).getCString()), "-empty-");
    EXPECT_EQ(std::string(parser.nextToken(position).getCString()), "w\"");
    EXPECT_EQ(std::string(parser.nextToken(position).getCString()), "e\"f#g");
    EXPECT_EQ(std::string(parser.nextToken(position).getCString()), std::string(511, 'z'));
    EXPECT_EQ(std::string(parser.nextToken(position).getCString()), "tail");
    EXPECT_EQ(std::string(parser.getPreviousToken().getCString()), std::string(511, 'z'));
    EXPECT_EQ(std::string(parser.nextToken(position).getCString()), "");
    EXPECT_EQ(position, parser.getFileSize());
}

// A run cut at 511 bytes ends between UTF-8 letters: a name shown from it has whole ones.
TEST(ParserCut, ALongRunIsCutBetweenLetters)
{
    for (const LetterAcrossCut& row : kLettersAcrossACut) {
        SCOPED_TRACE(describe(row));
        const std::string run = textWithLetterAt(std::size_t(511 + row.from), row.letter, 600, 'z');
        const std::string text = run + " tail";
        Parser parser;
        parser.setText(text.data(), static_cast<int>(text.size()));
        int position = 0;
        EXPECT_EQ(std::string(parser.nextToken(position).getCString()), run.substr(0, std::size_t(511 + row.cut)));
        EXPECT_EQ(std::string(parser.nextToken(position).getCString()), "tail");
    }
}
