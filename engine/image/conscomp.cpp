// conscomp.cpp: constructs-to-C code generation; its command registers here.
#include "conscomp.h"

void SetupConstructsToCCommand(void)
{
}

void RegisterDefmoduleCtoCItem(void)
{
}

void RegisterDefgenericCtoCItem(void)
{
}

void RegisterDeffunctionCtoCItem(void)
{
}

void RegisterDefglobalCtoCItem(void)
{
}
