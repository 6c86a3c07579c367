// bload.cpp: binary construct images. No image can be written or loaded yet:
// bsave and bload check their argument and answer FALSE.
#include "bload.h"

#include "argacces.h"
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

static int RefuseImageCommand(const char *functionName)
{
  if (VerifyArgumentCount(functionName, EXACTLY, 1) == -1) return 0;
  FileNameArgument(functionName, 1);
  return 0;
}

int BsaveCommand(void)
{
  return RefuseImageCommand("bsave");
}

int BloadCommand(void)
{
  return RefuseImageCommand("bload");
}

void RegisterDefmoduleBinaryItem(void)
{
}

void RegisterDefgenericBinaryItem(void)
{
}

void RegisterDeffunctionBinaryItem(void)
{
}

void RegisterDefglobalBinaryItem(void)
{
}
