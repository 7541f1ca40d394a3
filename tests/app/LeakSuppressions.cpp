// The GL driver keeps memory of windows and contexts made through SDL until the process
// ends; that is not ours to free, so the leak check leaves allocations under them alone.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libEGL\nleak:libGLX\nleak:_dri.so\nleak:libgallium\n";
}
