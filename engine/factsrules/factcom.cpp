// factcom.cpp: the fact commands and fact files.
#include "factcom.h"

void SetupFactCommands(void) {}
