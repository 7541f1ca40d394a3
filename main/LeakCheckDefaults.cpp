// The leak checker's settings for every program of the project, and ThreadSanitizer's: the
// demo, the tests and the fuzz harnesses run with the same ones. Only a sanitizer build reads
// them.

// The GL driver, and under X the display libraries SDL loads, keep memory of windows and
// contexts until the process ends; that is not ours to free, so the leak check leaves
// allocations under them alone.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libEGL\nleak:libGLX\nleak:_dri.so\nleak:libgallium\n"
           "leak:libdbus-1\nleak:libX11\nleak:libxcb\n"
           // The dynamic linker's records of what dlopen loaded, reachable only through TLS.
           "leak:_dl_map_object_deps\nleak:add_to_global_resize\n"
           // libvorbisfile's own fault: when opening a damaged stream fails while reading a
           // later link's headers, it drops the 8-byte serial-number list it made for them,
           // and the headers of the link before, which libvorbis allocated. Their frames carry
           // no symbols and no frame pointers (a stack ends in the first of them), so the
           // libraries are named.
           "leak:libvorbisfile.so\nleak:libvorbis.so\n"
           // libvorbisenc's own: set up for more than two channels, vorbis_info_clear leaves one
           // block of its setup (2,848 bytes for six) behind, even with nothing encoded. Only the
           // tests encode such music, to see it refused.
           "leak:libvorbisenc.so\n";
}

// Thread-local storage is not scanned: the record the sanitizer keeps of dynamically loaded
// TLS blocks goes stale once the GL driver's worker threads have come and gone, and walking it
// crashes the leak checker. Skipping TLS can only add reports, never hide one.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}

// The software GL driver hands its work to threads of its own and orders them with its own
// code, which is built without ThreadSanitizer: what it does to its own memory on them looks
// unordered (a fence's lock destroyed after its last wait). Only reports with the driver's
// code on one of their stacks are left out: races between the engine's own threads still come.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:_dri.so\nrace:libgallium\n";
}
