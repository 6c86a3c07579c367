// bload.cpp: binary construct images. No image can be loaded yet.
#include "bload.h"

#include "prntutil.h"
#include "router.h"

static short ImageLoaded = 0;

int BinaryImageLoaded(void)
{
  return ImageLoaded;
}

void PrintBinaryLoadInEffectError(const char *kind)
{
  WriteErrorHeader("BLOAD", 1, 1);
  WriteToLogicalName(LN_WERROR, "Cannot load ");
  WriteToLogicalName(LN_WERROR, kind);
  WriteToLogicalName(LN_WERROR, " construct with binary load in effect.\n");
}
