#pragma once

namespace toolkit {

// What the decoding threads free stays where the next decode, and ReturnFreeMemory, find it.
// Left to itself, glibc gives each thread an arena of its own and keeps what the threads freed
// there after they have ended: hundreds of megabytes after a run on many cores. Called first
// thing in main(), before any thread exists.
void UseOneArena();

// Gives the system back the free memory of every arena, after a burst of work.
void ReturnFreeMemory();

}  // namespace toolkit
