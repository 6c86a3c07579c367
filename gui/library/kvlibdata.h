// The library's shared data: the scratch buffer, colours, stock GDI objects,
// the type tree's records and the event registry, built before any window
// exists and cleaned up after the message loop.
#pragma once

#include <cstddef>

// The library-wide scratch buffer in which many operations return texts;
// a result there lasts until the next use.
constexpr size_t kvSCRATCH_SIZE = 1000;
extern char* kvScratchBuffer;

// The scratch buffer, or, while the library is not started, a buffer of the
// same size that stands in for it.
char* ScratchBuffer();

void InitialiseLibraryData();
void CleanUpLibraryData();
