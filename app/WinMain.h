#pragma once

// The program's entry point: brings the core services up, turns a command-line path into
// configuration values, runs the setup dialog until "start" or "exit", creates the one
// Application, runs the main loop and tears everything down. Prints a line on stdout when
// the mode is up and one when it ends, however it ends. Returns the exit status: 0 after an
// ordinary end (Escape, the quit flag, a signal, leaving the dialog), 1 after a fatal error, a
// start-up that could not open the program (no graphics adapter, no dialog, a bad display
// mode) or the display's loss. With programState.stopEndsStartUp a stop from its first steps
// until the mode is loaded ends the process where it is heard, with the same line and status,
// the desktop given back first; so do, to the process's end, the display's loss wherever it is
// met, and a stop or an end the main thread cannot carry out as the display does not answer it
// within 2 s (from the stop watch's thread).
// commandLine: the arguments as one text (the path of an object to load, or nothing).
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);
