#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/FatalSignalLine.h"
#include "app/FrameLimit.h"
#include "app/ProgramState.h"
#include "app/WinMain.h"
#include "core/Debug.h"
#include "core/FileIO.h"
#include "modes/Demo2Factory.h"
#include "modes/Demo3Factory.h"
#include "modes/GameFactory.h"
#include "modes/ObjectViewerFactory.h"
#include "modes/TestModeFactory.h"
#include "platform/os/StandardDescriptors.h"
#include "platform/os/StopSignals.h"
#include "platform/os/SystemMemory.h"
#include "platform/win/DesktopKeeper.h"
#include "production/CubeFactory.h"
#include "remix/RemixFactory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The composition root: each mode's library is linked here and its factory handed to
// Application::registerMode before the entry point runs. Only the factories' headers are
// included: the modes' classes stay out of this file. Modes never register themselves
// through static objects: a static library's unreferenced objects never reach the program.
void registerModes()
{
    Application::registerMode(1, &createCube);
    Application::registerMode(2, &createObjectViewer);
    Application::registerMode(4, &createGame);
    Application::registerMode(5, &createTestMode);
    Application::registerMode(6, &createDemo2);
    Application::registerMode(7, &createDemo3);
    Application::registerMode(8, &createRemix);
}

// DEMO_VERBOSE set (and not "0") copies the debug output to the terminal. An environment
// variable, since the command line is one path.
bool verboseRequested()
{
    const char* value = std::getenv("DEMO_VERBOSE");
    return value && *value && std::strcmp(value, "0") != 0;
}

} // namespace

// The command line reaches the program as one text, as its Windows model gets it, once
// --help and the slips of its words are dealt with. The
// debug output goes to demo.log beside the program; stdout gets a line when the mode starts
// and one when it ends, stderr the warnings and fatal errors. The exit status is WinMain's.
int main(int argc, char** argv)
{
    // The desktop's keeper is this program started again: nothing of the run is its business.
    if (platform::desktopkeeper::isKeeperCall(argc, argv))
        return platform::desktopkeeper::runKeeper(argc, argv);
    // First of all: a program started with stdout or stderr closed (`./demo >&-`) gets
    // /dev/null there, so that no file it opens (the log) takes their place.
    platform::openClosedStandardDescriptors();
    // Freed memory stays in the heap for the next frame (up to 256 MB at its top). The
    // software GL driver records every draw whose states changed into blocks it frees at the
    // frame's end, tens of megabytes a frame in the game; handed back to the system, they were
    // faulted in again page by page on the next frame, three quarters of the game's frame rate.
    // The cost: up to 256 MB freed stays the process's, and glibc stops adapting its mmap
    // threshold, so every block above 128 KB is mapped afresh and faulted in page by page each
    // time it is made: a buffer that size is made once (at the start, or when its size
    // changes), never every frame.
    platform::keepFreedHeap();
    // Before the window system starts: SIGINT, SIGTERM and SIGHUP are the program's to take
    // from here to its end, at every point of its start and loading too (before this line, in
    // the loader and the static objects' start, they end it by their default: 130, 143, 129).
    platform::installStopSignals();
    platform::ignoreWriteFailureSignals();
    programState.stopEndsStartUp = true;
    registerModes();
    // A usage line or a refusal is no run: the last run's log (a crash's backtrace) stays as
    // it is, and the refusal goes to stderr alone.
    const CommandLineRequest request = readArguments(argc - 1, argv + 1);
    if (request.action == CommandLineRequest::Usage) {
        std::fputs(commandLineUsage(), stdout);
        return 0;
    }
    if (request.action == CommandLineRequest::Refuse) {
        userWarning(request.text.c_str());
        return 1;
    }
    openProgramLog(executableDirectory() + "demo.log", verboseRequested());
    // A crash says on stderr which frame it ended and leaves its backtrace in the log.
    FatalSignalLine::install();
    programState.frameLimit = FrameLimit::fromEnvironment();
    if (!request.note.empty())
        userWarning(request.note.c_str());
    return WinMain(nullptr, nullptr, request.text.c_str(), 1);
}
