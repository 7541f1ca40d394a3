/* Loaded before everything else (LD_PRELOAD) into a test's child process. It makes the
 * software rasteriser's fence race likely and counts it where it happens:
 * - a rasteriser thread (named "llvmpipe-N") sleeps ENGINE_RACE_US microseconds before each
 *   condition broadcast; it broadcasts a fence's condition after counting itself in and before
 *   unlocking the fence's mutex, so this widens the window in which another thread can see the
 *   fence finished while its mutex is still held;
 * - every destroy of a mutex that a thread holds locked at that moment is counted.
 * - each scene the rasteriser finishes is counted, once, when its first thread signals it.
 * fenceRaceProbeLockedDestroys() and fenceRaceProbeScenes() return the counts (the test finds
 * them with dlsym); a whole program run under the probe prints the first on stderr at exit
 * (scripts/soak.py reads that line). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static atomic_int lockedDestroys;
static atomic_int scenes;
static __thread int rasteriserThread = -1;
static __thread int firstThread = -1;

int fenceRaceProbeLockedDestroys(void) { return atomic_load(&lockedDestroys); }
int fenceRaceProbeScenes(void) { return atomic_load(&scenes); }

int pthread_cond_broadcast(pthread_cond_t* cond)
{
    static int (*next)(pthread_cond_t*);
    if (!next)
        next = (int (*)(pthread_cond_t*))dlvsym(RTLD_NEXT, "pthread_cond_broadcast", "GLIBC_2.3.2");
    if (rasteriserThread < 0) {
        char name[32] = "";
        pthread_getname_np(pthread_self(), name, sizeof name);
        rasteriserThread = strncmp(name, "llvmpipe", 8) == 0;
        firstThread = strcmp(name, "llvmpipe-0") == 0;
    }
    /* Every thread signals each scene's fence once, and the first thread broadcasts nothing else. */
    if (firstThread)
        atomic_fetch_add(&scenes, 1);
    const char* us = getenv("ENGINE_RACE_US");
    const long wait = us ? atol(us) : 0;
    if (rasteriserThread && wait > 0) {
        struct timespec t = {wait / 1000000, (wait % 1000000) * 1000L};
        nanosleep(&t, NULL);
    }
    return next(cond);
}

int pthread_mutex_destroy(pthread_mutex_t* mutex)
{
    static int (*next)(pthread_mutex_t*);
    if (!next)
        next = (int (*)(pthread_mutex_t*))dlsym(RTLD_NEXT, "pthread_mutex_destroy");
    /* glibc's lock word: 0 when free. */
    if (mutex->__data.__lock != 0)
        atomic_fetch_add(&lockedDestroys, 1);
    return next(mutex);
}

__attribute__((destructor)) static void reportAtExit(void)
{
    fprintf(stderr, "[raceshim] locked mutexes destroyed: %d\n", atomic_load(&lockedDestroys));
}
