#pragma once

// The program's entry point: brings the core services up, turns a command-line path into
// configuration values, runs the setup dialog until "start" or "exit", creates the one
// Application, runs the main loop and tears everything down. Returns 0 on every path.
// commandLine: the arguments as one text (the path of an object to load, or nothing).
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);
