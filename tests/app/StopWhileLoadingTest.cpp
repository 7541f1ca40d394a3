// A stop while the mode loads, as the program takes it (its own stop signals and stop check):
// the run ends where the stop is heard, with its end line on stdout and its status, 1 when a
// fatal error came before. Each case runs the program in a child process of its own (the end
// is the process's) and sends the signal at a point of the loading's own progress: before a
// file, after a fatal line, in the middle of a scene's conversion, in a stretch without check
// points. What the loading did goes to a progress file, read back here.
#include "tests/app/AppFixture.h"

#include "app/ProgramState.h"
#include "app/SoundSystem.h"
#include "app/WinMain.h"
#include "core/Debug.h"
#include "core/wFile.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/StopSignals.h"
#include "scene/MeshContainer.h"
#include "scene/RM_Object.h"
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const stopChildMarker = "ENGINE_STOP_WHILE_LOADING_CHILD";

// The files the loading reads, and the one the stop comes before.
constexpr int kLoadingFiles = 8;
constexpr int kStopBeforeFile = 5;
const char* const kLoadingFatal = "Scene - the scene file is gone";

// Where the stop comes, as the case's word for the child.
enum class StopPoint { BeforeAFile, AfterAFatalLine, InAConversion, WithoutCheckPoints };

struct StopWhileLoadingCase {
    const char* word;
    StopPoint point;
    int status;
    // The end line, as a pattern.
    const char* endLine;
    // Lines the progress file holds, and lines it must not hold.
    std::vector<std::string> done;
    std::vector<std::string> notDone;
};

const char* const askedToEnd = R"(demo: mode 1 \(production\) ended during start-up after [0-9.]+ s, asked to end)";

const StopWhileLoadingCase stopWhileLoadingCases[] = {
    {"file", StopPoint::BeforeAFile, 0, askedToEnd, {"read 1", "read 4"}, {"read 5", "returned"}},
    {"fatal", StopPoint::AfterAFatalLine, 1,
     R"(demo: mode 1 \(production\) ended during start-up after [0-9.]+ s, by a fatal error: Scene - the scene file is gone)",
     {"read 4"},
     {"read 5", "returned"}},
    {"conversion", StopPoint::InAConversion, 0, askedToEnd, {"USE of a name no node bears:First"},
     {"USE of a name no node bears:Second", "scene loaded", "returned"}},
    {"stretch", StopPoint::WithoutCheckPoints, 0, askedToEnd, {"waiting"}, {"returned"}},
};

// The child's side.
std::string progressPath;
StopPoint childPoint = StopPoint::BeforeAFile;

void noteProgress(const std::string& line)
{
    std::ofstream(progressPath, std::ios::app) << line << "\n";
}

// The system asks the program to end, as a user's kill does; the loading goes on once the
// program has taken the signal.
void sendTheStop()
{
    ::kill(::getpid(), SIGTERM);
    while (platform::stopSignalCount() == 0)
        std::this_thread::yield();
}

// A scene whose reading warns twice, far apart: the first warning sends the stop.
std::string twoWarningScene()
{
    const auto faces = [](const char* name) {
        return std::string("DEF ") + name + "Node Transform { children [ Shape { geometry IndexedFaceSet {\n"
               "  coord USE " + name + "\n} } ] }\n";
    };
    std::string text = "#VRML V2.0 utf8\n" + faces("First");
    for (int i = 0; i < 200; ++i)
        text += "DEF N" + std::to_string(i) + " Transform { translation " + std::to_string(i) + " 0 0 }\n";
    return text + faces("Second");
}

class LoadingStopMode : public TestMainPart {
public:
    using TestMainPart::TestMainPart;

    void init() override
    {
        TestMainPart::init();
        if (childPoint == StopPoint::InAConversion) {
            RM_Object::global().setRenderer(renderer);
            if (RM_Object::global().getObject("stopscene"))
                noteProgress("scene loaded");
            return;
        }
        if (childPoint == StopPoint::WithoutCheckPoints) {
            sendTheStop();
            noteProgress("waiting");
            // Work without a check point, for as long as it takes.
            for (;;)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (int i = 1; i <= kLoadingFiles; ++i) {
            if (childPoint == StopPoint::AfterAFatalLine && i == 2)
                fatalError(kLoadingFatal);
            if (i == kStopBeforeFile)
                sendTheStop();
            wFile file((progressPath + ".file" + std::to_string(i)).c_str(), false);
            noteProgress("read " + std::to_string(i));
        }
    }
};

} // namespace

// The child: the program through its entry point, as its own main sets it up.
TEST(StopWhileLoadingChild, RunsTheProgramUntilTheStopEndsIt)
{
    const char* spec = std::getenv(stopChildMarker);
    if (!spec)
        GTEST_SKIP() << "runs only as the child of StopWhileLoading";
    const std::string folder = std::string(spec).substr(0, std::string(spec).find('|'));
    const std::string word = std::string(spec).substr(folder.size() + 1);
    for (const StopWhileLoadingCase& c : stopWhileLoadingCases)
        if (word == c.word)
            childPoint = c.point;
    progressPath = folder + "progress.txt";
    platform::installStopSignals();
    programState = ProgramState();
    programState.baseDirectoryOverride = folder.c_str();
    programState.stopEndsStartUp = true;
    // A run the stop did not end ends by itself.
    programState.frameLimit = 1;
    soundSystem.setUseDevice(false);
    // The scene's warnings reach the progress file as they are said.
    platform::setDebugSink([](const char* text, platform::TextKind kind) {
        if (kind != platform::TextKind::User)
            return;
        noteProgress(text);
        if (std::string(text).find("bears:First") != std::string::npos)
            sendTheStop();
    });
    Application::registerMode(1, [](Renderer* r) -> MainPart* { return new LoadingStopMode(r); });
    const int status = WinMain(nullptr, nullptr, "", 1);
    noteProgress("returned " + std::to_string(status));
}

TEST(StopWhileLoading, TheRunEndsWhereTheStopIsHeardWithItsEndLineAndStatus)
{
    if (std::getenv(stopChildMarker))
        GTEST_SKIP() << "this is the child";
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    for (const StopWhileLoadingCase& c : stopWhileLoadingCases) {
        SCOPED_TRACE(c.word);
        TempDirectory temp;
        temp.write("demo.cfg", "mode 1\nfastStart true\nfullScreen false\nscreenWidth 64\nscreenHeight 48\n"
                               "musicOn false\nmusicFileName \"none\"\ndemoFileName \"take\"\nrenderOut false\n"
                               "vrmlPath \"vrml/\"\nobjectPath \"objects/\"\ngenerateQVN true\n");
        temp.write("vrml/stopscene.wrl", twoWarningScene());
        for (int i = 1; i <= kLoadingFiles; ++i)
            temp.write("progress.txt.file" + std::to_string(i), "a file the mode loads\n");
        const std::string spec = temp.path() + "|" + c.word;
        const int status = runInChild(
            [&] {
                ::setenv(stopChildMarker, spec.c_str(), 1);
                const int out = ::open(temp.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                const int err = ::open(temp.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(out, STDOUT_FILENO);
                ::dup2(err, STDERR_FILENO);
                ::execl(self, self, "--gtest_filter=StopWhileLoadingChild.*", static_cast<char*>(nullptr));
                return 127;
            },
            std::chrono::minutes(2));
        const std::string out = temp.read("out.txt");
        const std::string progress = temp.exists("progress.txt") ? temp.read("progress.txt") : "";
        const std::string report = "stdout:\n" + out + "\nstderr:\n" + temp.read("err.txt") + "\nprogress:\n" + progress;
        ASSERT_GE(status, 0) << "ended by a signal\n" << report;
        EXPECT_EQ(status, c.status) << report;
        // The program's own lines on stdout (the child's test framework prints its own).
        std::vector<std::string> lines;
        std::istringstream outLines(out);
        for (std::string line; std::getline(outLines, line);)
            if (line.rfind("demo: ", 0) == 0)
                lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << report;
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(c.endLine))) << report;
        for (const std::string& line : c.done)
            EXPECT_NE(progress.find(line), std::string::npos) << line << "\n" << report;
        for (const std::string& line : c.notDone)
            EXPECT_EQ(progress.find(line), std::string::npos) << line << "\n" << report;
    }
}
