// The GL driver, and under X the display libraries SDL loads, keep memory of windows and
// contexts until the process ends; that is not ours to free, so the leak check leaves
// allocations under them alone.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libEGL\nleak:libGLX\nleak:_dri.so\nleak:libgallium\n"
           "leak:libdbus-1\nleak:libX11\nleak:libxcb\n";
}
