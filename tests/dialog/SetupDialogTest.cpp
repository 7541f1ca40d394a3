/*
 * Drives the setup dialog's list building and click handling. FixedAdapter answers the display
 * adapter queries, and the configuration comes from an IniFile parsed from key/value text. Each
 * test configures the keys, opens the dialog (create, fill the adapter and sound lists, one pass
 * of the message loop), then acts as a user by posting a click or a line pick and running another
 * pass. It reads list lines and selections back through the dialog model looked up by window
 * handle. capture records boxes raised along the way, and FixedAdapter.checks records each
 * multisample query, so tests can see which format and windowed flag were asked about.
 */
#include "app/SetupDialog.h"
#include "core/IniFile.h"
#include "platform/win/Dialog.h"
#include "platform/win/VirtualKeys.h"
#include "tests/support/DebugCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;
using Format = SetupAdapter::Format;

namespace {

// An adapter answering from fixed lists, and noting how multisampling was asked about.
class FixedAdapter : public SetupAdapter {
public:
    // One adapter's answers: its identifier, its mode list, its desktop mode and the sample counts
    // that pass the multisample check. The two Fails flags make the matching query return false.
    struct Entry {
        std::string description = "Test adapter";
        std::string driver = "testdrv";
        bool identifierFails = false;
        std::vector<Mode> modes;
        bool desktopFails = false;
        Mode desktop{1280, 1024, 60, Format::X8R8G8B8};
        std::vector<int> samples{2, 4};
    };
    // One recorded checkDeviceMultiSampleType call, with its arguments as given.
    struct Check {
        int adapter;
        Format format;
        bool windowed;
        int samples;
    };

    // Starts with one default adapter, so most tests only edit adapters[0]. Pushing entries raises
    // getAdapterCount.
    std::vector<Entry> adapters{Entry{}};
    std::vector<Check> checks;

    int getAdapterCount() override { return static_cast<int>(adapters.size()); }
    bool getAdapterIdentifier(int adapter, std::string& description, std::string& driver) override
    {
        const Entry* e = entry(adapter);
        // An unknown index, or identifierFails, returns false and leaves the caller's description
        // and driver unchanged.
        if (!e || e->identifierFails)
            return false;
        description = e->description;
        driver = e->driver;
        return true;
    }
    int getAdapterModeCount(int adapter) override
    {
        const Entry* e = entry(adapter);
        // An out-of-range adapter reports zero modes.
        return e ? static_cast<int>(e->modes.size()) : 0;
    }
    bool enumAdapterModes(int adapter, int mode, Mode& displayMode) override
    {
        const Entry* e = entry(adapter);
        // Mode indices outside 0..count−1 are refused without touching displayMode.
        if (!e || mode < 0 || mode >= static_cast<int>(e->modes.size()))
            return false;
        displayMode = e->modes[static_cast<std::size_t>(mode)];
        return true;
    }
    bool getAdapterDisplayMode(int adapter, Mode& displayMode) override
    {
        const Entry* e = entry(adapter);
        if (!e || e->desktopFails)
            return false;
        displayMode = e->desktop;
        return true;
    }
    bool checkDeviceMultiSampleType(int adapter, Format format, bool windowed, int samples) override
    {
        // Each call is recorded before the lookup, including calls for unknown adapters, so tests
        // can count every query the dialog made.
        checks.push_back(Check{adapter, format, windowed, samples});
        const Entry* e = entry(adapter);
        if (!e)
            return false;
        // Only the listed counts pass. Format and windowed do not change the answer, so tests read
        // them from checks instead.
        for (int s : e->samples) {
            if (s == samples)
                return true;
        }
        return false;
    }

private:
    // Returns null outside 0..size−1. The pointer stays valid only while adapters is not resized.
    const Entry* entry(int adapter) const
    {
        if (adapter < 0 || adapter >= static_cast<int>(adapters.size()))
            return nullptr;
        return &adapters[static_cast<std::size_t>(adapter)];
    }
};

// The sound list handed to the dialog. Index 1 is expected to be chosen when musicOn is true,
// index 0 otherwise.
const std::vector<std::string> kSoundDrivers = {"NoSound", "OGGVORBIS - DirectSound"};
// The fixed windowed sizes, which follow the configured size in the windowed list in this order.
const std::vector<std::string> kWindowSizes = {"160x120", "320x240", "640x480", "800x600", "1024x768"};

class SetupDialogTest : public ::testing::Test {
protected:
    // The message queue is reset before and after each test. A quit, click or key left from one
    // test would otherwise be handled by the next test's first pass.
    void SetUp() override { resetMessageQueue(); }
    void TearDown() override { resetMessageQueue(); }

    // The configuration: every key the dialog reads, with these values unless set.
    void configure(std::map<std::string, std::string> values)
    {
        // Defaults for every key the dialog reads; entries in values override them. The text is
        // "key value" per line. config is cleared first, so keys from an earlier configure in the
        // same test do not linger.
        std::map<std::string, std::string> all = {
            {"fullScreen", "false"}, {"softwareVertex", "false"}, {"createMidi", "false"},
            {"16BitTarget", "false"}, {"isGlow", "false"},         {"isStencil", "false"},
            {"isGerman", "false"},    {"16BitTextures", "false"},  {"screenWidth", "640"},
            {"screenHeight", "480"},  {"fastStart", "false"},      {"musicOn", "false"},
            {"antialias", "0"},
        };
        for (auto& kv : values)
            all[kv.first] = kv.second;
        std::string text;
        for (auto& kv : all)
            text += kv.first + " " + kv.second + "\n";
        config.clear();
        config.parseText(text.c_str(), static_cast<int>(text.size()));
    }

    // The dialog as start-up brings it up, without its view, after its first pass.
    SetupDialog& open()
    {
        // Assigning a new dialog destroys any earlier one. The order mirrors start-up: create
        // without showing, fill the adapter list, fill the sound list, then run one pass of the
        // message loop.
        dialog = std::make_unique<SetupDialog>(adapter, config, kSoundDrivers);
        EXPECT_NE(dialog->create(false), nullptr);
        dialog->fillAdapterList();
        dialog->fillSoundList();
        dialog->pass();
        return *dialog;
    }

    const DialogModel& model() const
    {
        // The model is found by handle on each call. After the dialog has ended and its window is
        // gone, this throws instead of reading a model that no longer exists.
        const DialogModel* m = dialogModel(dialog->handle());
        if (!m)
            throw std::runtime_error("the dialog is gone");
        return *m;
    }
    std::vector<std::string> lines(int id) const { return model().items(id); }

    // A user's click on a box or a line, then the next pass of the loop.
    void userClicks(int id)
    {
        // The click only takes effect when pass runs the loop, so each user action is followed by
        // exactly one pass.
        clickDlgItem(dialog->handle(), id);
        dialog->pass();
    }
    void userPicks(int id, int line)
    {
        pickDlgItemLine(dialog->handle(), id, line);
        dialog->pass();
    }

    static SetupAdapter::Mode mode(int w, int h, int hz, Format f) { return SetupAdapter::Mode{w, h, hz, f}; }

    DebugCapture capture;
    FixedAdapter adapter;
    IniFile config;
    std::unique_ptr<SetupDialog> dialog;
};

} // namespace

TEST_F(SetupDialogTest, WindowedListsTheConfiguredSizeFirstThenTheFixedSizes)
{
    configure({{"screenWidth", "700"}, {"screenHeight", "500"}});
    open();
    std::vector<std::string> expected = {"700x500"};
    expected.insert(expected.end(), kWindowSizes.begin(), kWindowSizes.end());
    EXPECT_EQ(lines(SetupDialog::IdResolutionList), expected);
    EXPECT_EQ(model().selection(SetupDialog::IdResolutionList), 0);
    ASSERT_TRUE(dialog->checkSelection());
    EXPECT_EQ(dialog->chosenMode().width, 700);
    EXPECT_EQ(dialog->chosenMode().height, 500);
    // Windowed modes carry no refresh rate and report 0.
    EXPECT_EQ(dialog->chosenMode().refreshRate, 0);
}

TEST_F(SetupDialogTest, FullScreenBuildsFromTheAdapterModesAndUntickingGivesTheFixedSizes)
{
    // The three 16-bit formats (R5G6B5, X1R5G5B5, A1R5G5B5) are dropped for a 32-bit target. The
    // other five modes appear last first, with R8G8B8 shown as :24, A8R8G8B8 as :32alpha and
    // X8R8G8B8 as :32.
    adapter.adapters[0].modes = {
        mode(640, 480, 60, Format::X8R8G8B8),  mode(1024, 768, 60, Format::X8R8G8B8),
        mode(1024, 768, 75, Format::X8R8G8B8), mode(1024, 768, 85, Format::A8R8G8B8),
        mode(800, 600, 60, Format::R5G6B5),    mode(800, 600, 75, Format::X1R5G5B5),
        mode(800, 600, 85, Format::A1R5G5B5),  mode(1024, 768, 60, Format::R8G8B8),
    };
    configure({{"fullScreen", "true"}, {"screenWidth", "1024"}, {"screenHeight", "768"}});
    open();
    // Walked from the last mode to the first; 32-bit target: the 32- and 24-bit formats.
    const std::vector<std::string> full32 = {"1024x768:24->60Hz", "1024x768:32alpha->85Hz", "1024x768:32->75Hz",
                                             "1024x768:32->60Hz", "640x480:32->60Hz"};
    EXPECT_EQ(lines(SetupDialog::IdResolutionList), full32);
    // The configured size at its lowest rate: the first 60 Hz line wins over the later one.
    EXPECT_EQ(model().selection(SetupDialog::IdResolutionList), 0);
    EXPECT_EQ(dialog->choices().displayModeIndex, 0);

    // A 16-bit target in full screen offers the 16-bit formats only.
    userClicks(SetupDialog::IdTarget16Bit);
    // In the 16-bit list, R5G6B5 shows as :16, X1R5G5B5 as :15 and A1R5G5B5 as :15alpha, again
    // with the last mode first.
    const std::vector<std::string> full16 = {"800x600:15alpha->85Hz", "800x600:15->75Hz", "800x600:16->60Hz"};
    EXPECT_EQ(lines(SetupDialog::IdResolutionList), full16);

    // Unticking full screen: the five fixed sizes, the configured size left out, the first selected.
    userClicks(SetupDialog::IdFullScreen);
    EXPECT_FALSE(model().isChecked(SetupDialog::IdFullScreen));
    EXPECT_EQ(lines(SetupDialog::IdResolutionList), kWindowSizes);
    EXPECT_EQ(model().selectedText(SetupDialog::IdResolutionList), "160x120");
    EXPECT_EQ(dialog->choices().displayModeIndex, 0);

    // Ticking it again rebuilds from the adapter.
    userClicks(SetupDialog::IdFullScreen);
    // The 16-bit target is still ticked, so the rebuild gives the 16-bit list again rather than
    // full32.
    EXPECT_EQ(lines(SetupDialog::IdResolutionList), full16);
}

TEST_F(SetupDialogTest, FullScreenPrefersTheLowestRefreshRateOfTheConfiguredSize)
{
    // The 1024x768 rates are given out of order (85, 60, 75), so the choice cannot rely on
    // position.
    adapter.adapters[0].modes = {mode(1024, 768, 85, Format::X8R8G8B8), mode(1024, 768, 60, Format::X8R8G8B8),
                                 mode(1024, 768, 75, Format::X8R8G8B8), mode(800, 600, 60, Format::X8R8G8B8)};
    configure({{"screenWidth", "1024"}, {"screenHeight", "768"}});
    open();
    // Windowed at first; ticking full screen builds the adapter's list.
    EXPECT_EQ(lines(SetupDialog::IdResolutionList).size(), 6u);
    userClicks(SetupDialog::IdFullScreen);
    // The four modes appear last first. 1024x768:32->60Hz is selected as the lowest rate of the
    // configured size, although it is neither the first nor the last 1024x768 line.
    const std::vector<std::string> expected = {"800x600:32->60Hz", "1024x768:32->75Hz", "1024x768:32->60Hz",
                                               "1024x768:32->85Hz"};
    EXPECT_EQ(lines(SetupDialog::IdResolutionList), expected);
    EXPECT_EQ(model().selectedText(SetupDialog::IdResolutionList), "1024x768:32->60Hz");
    ASSERT_TRUE(dialog->checkSelection());
    EXPECT_EQ(dialog->chosenMode().refreshRate, 60);
    EXPECT_EQ(dialog->chosenMode().format, Format::X8R8G8B8);
}

TEST_F(SetupDialogTest, SixteenBitTargetWhileWindowedKeepsBothListsContent)
{
    configure({{"screenWidth", "700"}, {"screenHeight", "500"}, {"antialias", "2"}});
    open();
    userPicks(SetupDialog::IdResolutionList, 3);
    userPicks(SetupDialog::IdAntialiasList, 2);
    const std::vector<std::string> modes = lines(SetupDialog::IdResolutionList);
    const std::vector<std::string> antialias = lines(SetupDialog::IdAntialiasList);
    // Cleared so that only the queries made by the 16-bit click are seen.
    adapter.checks.clear();

    userClicks(SetupDialog::IdTarget16Bit);
    EXPECT_TRUE(dialog->choices().target16Bit);
    // The mode list was not rebuilt: the user's line is still chosen.
    EXPECT_EQ(lines(SetupDialog::IdResolutionList), modes);
    EXPECT_EQ(dialog->choices().displayModeIndex, 3);
    // The antialias list was rebuilt against the same desktop format, so its lines are the same
    // and its selection is the configured one again.
    EXPECT_FALSE(adapter.checks.empty());
    // Windowed queries use the desktop format, X8R8G8B8 by default, whatever the target depth.
    for (const FixedAdapter::Check& check : adapter.checks) {
        EXPECT_EQ(check.format, Format::X8R8G8B8);
        EXPECT_TRUE(check.windowed);
    }
    EXPECT_EQ(lines(SetupDialog::IdAntialiasList), antialias);
    // The rebuild drops the user's pick of "4" and returns to the configured "2".
    EXPECT_EQ(model().selectedText(SetupDialog::IdAntialiasList), "2");
}

TEST_F(SetupDialogTest, AntialiasListsSupportedCountsAndSelectsTheConfiguredOne)
{
    struct Row {
        std::vector<int> supported;
        int configured;
        std::vector<std::string> lines;
        std::string selected;
    };
    // Each row lists the adapter's passing counts, the configured count, the expected lines and
    // the selection. "no" always leads. A configured count the adapter lacks selects "no", e.g.
    // {2} with 4 configured, or {8} with 2.
    const Row rows[] = {
        {{2, 4}, 4, {"no", "2", "4"}, "4"},
        {{2}, 4, {"no", "2"}, "no"},
        {{2, 4, 8}, 8, {"no", "2", "4", "8"}, "8"},
        {{}, 0, {"no"}, "no"},
        {{8}, 2, {"no", "8"}, "no"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.configured);
        adapter.adapters[0].samples = row.supported;
        configure({{"antialias", std::to_string(row.configured)}});
        open();
        EXPECT_EQ(lines(SetupDialog::IdAntialiasList), row.lines);
        EXPECT_EQ(model().selectedText(SetupDialog::IdAntialiasList), row.selected);
        ASSERT_TRUE(dialog->checkSelection());
        // chosenSamples is 0 for "no", otherwise the count on the selected line.
        EXPECT_EQ(dialog->chosenSamples(), row.selected == "no" ? 0 : std::stoi(row.selected));
        dialog.reset();
    }
}

TEST_F(SetupDialogTest, AntialiasTestsTheDesktopFormatWindowedAndTheModeFormatInFullScreen)
{
    adapter.adapters[0].desktop = mode(1920, 1080, 60, Format::X8R8G8B8);
    adapter.adapters[0].modes = {mode(800, 600, 60, Format::A8R8G8B8), mode(1024, 768, 60, Format::R8G8B8)};
    configure({{"screenWidth", "800"}, {"screenHeight", "600"}});
    open();
    // Three queries are made, for 2, 4 and 8 in that order, although the adapter passes only 2 and
    // 4. The dialog asks about each count and lists the ones that pass.
    ASSERT_EQ(adapter.checks.size(), 3u);
    for (const FixedAdapter::Check& check : adapter.checks) {
        EXPECT_EQ(check.format, Format::X8R8G8B8);
        EXPECT_TRUE(check.windowed);
    }
    EXPECT_EQ(adapter.checks[0].samples, 2);
    EXPECT_EQ(adapter.checks[1].samples, 4);
    EXPECT_EQ(adapter.checks[2].samples, 8);

    adapter.checks.clear();
    userClicks(SetupDialog::IdFullScreen);
    ASSERT_EQ(model().selectedText(SetupDialog::IdResolutionList), "800x600:32alpha->60Hz");
    ASSERT_EQ(adapter.checks.size(), 3u);
    EXPECT_EQ(adapter.checks[0].format, Format::A8R8G8B8);
    // In full screen the queries use the selected mode's format, A8R8G8B8, with windowed false.
    EXPECT_FALSE(adapter.checks[0].windowed);

    // Picking another mode asks again for its format.
    adapter.checks.clear();
    userPicks(SetupDialog::IdResolutionList, 0);
    ASSERT_FALSE(adapter.checks.empty());
    EXPECT_EQ(adapter.checks[0].format, Format::R8G8B8);
}

TEST_F(SetupDialogTest, MissingDesktopModeIsFatalAndEndsTheDialog)
{
    // The desktop mode query fails, so windowed antialias testing has no format to use.
    adapter.adapters[0].desktopFails = true;
    configure({});
    open();
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "Unable to detect Desktop DisplayMode for antialiasing");
    // The antialias modes fall back to 0 alone, the "no" line.
    EXPECT_EQ(dialog->antialiasModes(), std::vector<int>{0});
    // The quit it posted ends the dialog at the next pass, as a cancel.
    EXPECT_FALSE(dialog->choices().running);
    EXPECT_TRUE(dialog->choices().cancelled);
    // The window is destroyed, not only hidden.
    EXPECT_FALSE(isWindow(dialog->handle()));
}

TEST_F(SetupDialogTest, AdapterListNamesEachAdapterAndSwitchingAdapterRebuildsTheModes)
{
    FixedAdapter::Entry second;
    second.description = "Second card";
    second.driver = "drv2";
    second.modes = {mode(1280, 1024, 60, Format::X8R8G8B8)};
    adapter.adapters[0].modes = {mode(640, 480, 60, Format::X8R8G8B8)};
    adapter.adapters.push_back(second);
    FixedAdapter::Entry broken;
    broken.identifierFails = true;
    adapter.adapters.push_back(broken);
    configure({{"fullScreen", "true"}});
    open();

    // Each line is "description :driver". The broken adapter's failed identifier query leaves both
    // strings empty, giving " :", and raises one box while the dialog keeps running.
    const std::vector<std::string> expected = {"Test adapter :testdrv", "Second card :drv2", " :"};
    EXPECT_EQ(lines(SetupDialog::IdAdapterList), expected);
    EXPECT_EQ(model().selection(SetupDialog::IdAdapterList), 0);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "couldn't get adapter");
    EXPECT_EQ(capture.boxes()[0].caption, "VuvovAvuvodu");
    EXPECT_TRUE(dialog->choices().running);
    // Full screen on adapter 0 lists its single mode.
    EXPECT_EQ(lines(SetupDialog::IdResolutionList), std::vector<std::string>{"640x480:32->60Hz"});

    userPicks(SetupDialog::IdAdapterList, 1);
    EXPECT_EQ(dialog->choices().adapterIndex, 1);
    // Picking adapter 1 rebuilds the mode list from that adapter's modes.
    EXPECT_EQ(lines(SetupDialog::IdResolutionList), std::vector<std::string>{"1280x1024:32->60Hz"});
}

TEST_F(SetupDialogTest, MusicOnPreselectsTheOggDriver)
{
    // Each round opens a fresh dialog, and reset closes it before the next configure.
    for (bool musicOn : {true, false}) {
        configure({{"musicOn", musicOn ? "true" : "false"}});
        open();
        EXPECT_EQ(lines(SetupDialog::IdSoundList), kSoundDrivers);
        EXPECT_EQ(model().selectedText(SetupDialog::IdSoundList), musicOn ? "OGGVORBIS - DirectSound" : "NoSound");
        EXPECT_EQ(dialog->choices().soundDriverIndex, musicOn ? 1 : 0);
        dialog.reset();
    }
}

TEST_F(SetupDialogTest, PresetsApplyBySimulatedClicksInOrder)
{
    std::vector<int> commands;
    // The hook is called with messages sent to the dialog's window procedure during open. For
    // WM_COMMAND, loWord(wParam) is the control id, so commands records the order in which the
    // preset clicks arrive.
    CallProcHook previous = setCallProcHook([&](HWND, unsigned message, WPARAM wParam, LPARAM) {
        if (message == WM_COMMAND)
            commands.push_back(static_cast<int>(loWord(wParam)));
    });
    configure({{"fullScreen", "true"}, {"softwareVertex", "true"}, {"createMidi", "true"}, {"16BitTarget", "true"},
               {"isGlow", "true"}, {"isStencil", "true"}, {"isGerman", "true"}, {"16BitTextures", "true"}});
    open();
    // Restored right after open, because the hook captures commands by reference.
    setCallProcHook(previous);

    // The presets are clicked in this fixed order of ids.
    const std::vector<int> order = {1016, 1000, 1002, 1003, 1005, 1008, 1009, 1011};
    EXPECT_EQ(commands, order);
    for (int id : order)
        EXPECT_TRUE(model().isChecked(id)) << id;
    const SetupChoices& c = dialog->choices();
    EXPECT_TRUE(c.fullScreen && c.softwareVertex && c.createMidi && c.target16Bit && c.glow && c.stencil &&
                c.german && c.textures16Bit);
    // The hidden boxes were clicked all the same; they stay hidden.
    for (int id : {1002, 1003, 1008, 1009, 1016})
        EXPECT_FALSE(model().isVisible(id)) << id;
    for (int id : {1000, 1005, 1011})
        EXPECT_TRUE(model().isVisible(id)) << id;
    EXPECT_STREQ(getWindowText(dialog->handle()), "Demo Engine >> Production");
}

TEST_F(SetupDialogTest, FalsePresetsLeaveTheirBoxesUnticked)
{
    // Only isGlow is true. Every other preset box must stay unticked, since a false preset is not
    // clicked.
    configure({{"isGlow", "true"}});
    open();
    EXPECT_TRUE(model().isChecked(SetupDialog::IdGlow));
    EXPECT_TRUE(dialog->choices().glow);
    for (int id : {1000, 1002, 1003, 1005, 1009, 1011, 1016})
        EXPECT_FALSE(model().isChecked(id)) << id;
    EXPECT_FALSE(dialog->choices().fullScreen);
}

TEST_F(SetupDialogTest, FastStartClosesAfterOnePassWithThePresets)
{
    configure({{"fastStart", "true"}, {"16BitTextures", "true"}, {"screenWidth", "320"}, {"screenHeight", "240"}});
    // run(false) creates the dialog and drives the loop itself. With fastStart it ends after one
    // pass and returns true as a start, not a cancel.
    SetupDialog setup(adapter, config, kSoundDrivers);
    EXPECT_TRUE(setup.run(false));
    EXPECT_FALSE(setup.choices().running);
    EXPECT_FALSE(setup.choices().cancelled);
    EXPECT_TRUE(setup.choices().textures16Bit);
    ASSERT_TRUE(setup.checkSelection());
    EXPECT_EQ(setup.chosenMode().width, 320);
    EXPECT_EQ(setup.chosenSamples(), 0);
}

TEST_F(SetupDialogTest, ExitAndEscapeCancelStartDoesNot)
{
    configure({});
    open();
    userClicks(SetupDialog::IdExit);
    EXPECT_TRUE(dialog->choices().cancelled);
    EXPECT_FALSE(dialog->choices().running);
    EXPECT_FALSE(isWindow(dialog->handle()));

    // open builds a fresh dialog, replacing the one that just ended.
    open();
    // The key is only handled by the following pass.
    postMessage(dialog->handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    dialog->pass();
    EXPECT_TRUE(dialog->choices().cancelled);
    EXPECT_FALSE(dialog->choices().running);

    // Another key does nothing; "start" ends the dialog without cancelling.
    open();
    postMessage(dialog->handle(), WM_KEYDOWN, 'A', 0);
    dialog->pass();
    EXPECT_TRUE(dialog->choices().running);
    userClicks(SetupDialog::IdStart);
    EXPECT_FALSE(dialog->choices().running);
    EXPECT_FALSE(dialog->choices().cancelled);
    EXPECT_FALSE(isWindow(dialog->handle()));
}

TEST_F(SetupDialogTest, SelectionsOutsideTheirListsAreRefused)
{
    // An antialias line of -1 (nothing selected) is caught like a bad display mode.
    configure({});
    open();
    // Picking line -1 leaves nothing selected. checkSelection then refuses it with the same box as
    // a bad display mode.
    userPicks(SetupDialog::IdAntialiasList, -1);
    EXPECT_EQ(dialog->choices().antialiasIndex, -1);
    EXPECT_FALSE(dialog->checkSelection());
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "ModeSelection failed");
    EXPECT_EQ(capture.boxes()[0].caption, "VuvovAvuvodu");

    // Full screen on an adapter without usable modes lists nothing to choose.
    capture.clear();
    // The only mode has Format::Unknown and is left out of the list, so nothing can be chosen.
    adapter.adapters[0].modes = {mode(640, 480, 60, Format::Unknown)};
    configure({{"fullScreen", "true"}});
    open();
    EXPECT_TRUE(lines(SetupDialog::IdResolutionList).empty());
    EXPECT_FALSE(dialog->checkSelection());
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "ModeSelection failed");
}

TEST_F(SetupDialogTest, ADialogThatCannotBeCreatedIsReportedAndNotRun)
{
    // SDL reads SDL_VIDEODRIVER when video is initialised. If video is already up, the bad driver
    // name would have no effect, so the test is skipped.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "video is already up in this process";
    const char* old = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = old ? old : "";
    // An unknown driver name makes creating the dialog fail, so run(true) reports it and does not
    // run the loop.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    configure({{"fastStart", "true"}});
    SetupDialog setup(adapter, config, kSoundDrivers);
    const bool started = setup.run(true);
    // The variable is restored before the checks: the earlier value is put back, or the variable
    // is removed if it was unset.
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");

    EXPECT_FALSE(started);
    EXPECT_FALSE(setup.choices().running);
    EXPECT_TRUE(capture.contains("Not found"));
}
