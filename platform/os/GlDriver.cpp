/*
 * Pins the GL libraries that are already loaded: each loaded object whose path contains a listed
 * fragment is reopened so that it is never unloaded.
 */
#include "platform/os/GlDriver.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace platform {

namespace {

int pinGlLibrary(dl_phdr_info* info, size_t, void*)
{
    static const char* const names[] = {"_dri.so", "libEGL", "libGLX", "libGL.so", "libgallium", "libGLdispatch"};
    const char* name = info->dlpi_name;
    if (!name)
        return 0;
    for (const char* part : names) {
        if (std::strstr(name, part)) {
            // RTLD_NOLOAD maps nothing new, and RTLD_NODELETE keeps the object mapped after its
            // last dlclose.
            dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            break;
        }
    }
    return 0;
}

} // namespace

void keepGlDriverLoaded() { dl_iterate_phdr(pinGlLibrary, nullptr); }

} // namespace platform
