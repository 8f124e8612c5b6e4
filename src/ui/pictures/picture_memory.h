#pragma once

// Decoded covers are large (a 300 × 450 cover is 540 KB) and short-lived on the
// decoding threads. glibc raises its mmap threshold after such a block is freed, so
// later ones come from the heap arenas and their freed space stays resident: after a
// thousand covers that was 20 MB more than the covers held. Keeping the threshold
// fixed returns each large block to the system when it is freed. It also keeps the
// heap to two arenas: every decoding thread otherwise gets one of its own (up to eight
// a core), each holding its own free pages (0.9 MB more once a first screen settles on
// 15 cores); with one arena for all, the decoding threads queued on its lock (the
// first screen's covers 7 ms later). Call once, first thing.
void keepLargeBlocksOutOfTheHeap();

// Even so, a burst of downloads and decodes leaves freed small blocks spread through
// the heap arenas (about 6 MB after a thousand covers). Hands the free pages back to
// the system; takes a few milliseconds, so call it off the UI thread when a burst ends.
void returnFreePictureMemory();
