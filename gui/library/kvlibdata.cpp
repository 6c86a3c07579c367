// The library's shared data: built at start-up, in a fixed order, and taken
// down at clean-up.
#include "kvlibdata.h"

#include "kvcolour.h"
#include "kvevent.h"
#include "kvgdi.h"
#include "kvtypetree.h"

char* kvScratchBuffer = nullptr;

char* ScratchBuffer() {
  static char standIn[kvSCRATCH_SIZE];
  return kvScratchBuffer ? kvScratchBuffer : standIn;
}

void InitialiseLibraryData() {
  kvScratchBuffer = new char[kvSCRATCH_SIZE]();
  kvGlobalColourList = new kvColourList();
  kvGlobalColourDatabase = new kvColourDatabase();
  kvGlobalColourDatabase->Initialize();
  kvCreateStockObjects();
  RegisterLibraryKinds();
  RegisterLibraryEvents();
}

void CleanUpLibraryData() {
  kvDeleteStockObjects();
  kvDeleteGDILists();
  delete kvGlobalColourDatabase;
  kvGlobalColourDatabase = nullptr;
  // Deleting the list deletes the colours made with new that are still
  // registered; the list pointer stays valid while it does, so each colour
  // can still take itself off.
  delete kvGlobalColourList;
  kvGlobalColourList = nullptr;
  CleanUpEvents();
  delete[] kvScratchBuffer;
  kvScratchBuffer = nullptr;
}
