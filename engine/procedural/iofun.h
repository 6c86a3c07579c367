/* iofun.h: the I/O functions: printout, read, readline and format on logical
   names, open and close of files under logical names, remove and rename
   (errors IOFUN). */
#ifndef IOFUN_H
#define IOFUN_H

#include "evaluatn.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

void RegisterIOFunctions(void);

void PrintoutFunction(void);
void ReadFunction(DATA_OBJECT *result);
int OpenFunction(void);
int CloseFunction(void);
int RemoveFunction(void);
int RenameFunction(void);
SYMBOL_HN *FormatFunction(void);
void ReadlineFunction(DATA_OBJECT *result);

#ifdef __cplusplus
}
#endif

#endif
