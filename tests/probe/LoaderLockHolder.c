/* Loaded (dlopen) by a test's child process on a thread of its own. Its constructor runs with
 * the loader's lock held, as every library's does, and never returns: it writes one byte to the
 * descriptor named by ENGINE_LOADER_LOCK_NOTICE_FD, so the test knows the lock is held, and then
 * waits for good. Without that variable it does nothing. */
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void holdTheLoadersLock(void)
{
    const char* notice = getenv("ENGINE_LOADER_LOCK_NOTICE_FD");
    if (!notice)
        return;
    const char byte = 'L';
    if (write(atoi(notice), &byte, 1) != 1)
        return;
    for (;;)
        pause();
}
