// Giving freed heap memory back to the system. The recording player's library starts a handful
// of threads per recording; with glibc each new thread may get a heap arena of its own, and what
// those arenas free stays with the process, so every recording played left megabytes behind.
// Elsewhere (the Windows heap) these do nothing.
#pragma once

// Call first thing in main, before any thread starts: one heap arena for the whole process (a
// console with one event loop gains nothing from more).
void limitHeapArenas();
// Returns the free pages of the heap to the system (after a player closed).
void releaseFreedHeap();
