#pragma once

namespace toolkit {

// Blocks of several megabytes (decode buffers, a progressive JPEG's coefficients) come from
// the system and go back to it when freed. Left to itself, glibc raises its threshold for that
// to the largest block freed so far and keeps what the decoding threads freed in their arenas
// after the threads have ended: hundreds of megabytes after a run on many cores.
void ReturnLargeBlocksWhenFreed();

// Gives the system back the free memory of every arena, after a burst of work.
void ReturnFreeMemory();

}  // namespace toolkit
