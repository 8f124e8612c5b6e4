#include "ui/pictures/picture_memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepLargeBlocksOutOfTheHeap()
{
#if defined(__GLIBC__)
    constexpr int largeBlockBytes = 128 * 1024;  // glibc's own starting threshold, now fixed
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
    mallopt(M_ARENA_MAX, 2);
#endif
}

void returnFreePictureMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
