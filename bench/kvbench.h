// What the GUI library's benchmarks share: a fresh window system with the
// library started on it for one benchmark.
#pragma once

#include "kvapp.h"
#include "w16hooks.h"

class Library {
 public:
  Library() {
    w16::Reset();
    InitialiseLibrary(w16::Instance());
  }
  ~Library() { CleanUpLibrary(); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};
