/*
 * Sets glibc's arena limit through mallopt and hands back freed pages through malloc_trim.
 */
#include "heap_release.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void limitHeapArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void releaseFreedHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
