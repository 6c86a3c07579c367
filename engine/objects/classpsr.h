/* classpsr.h: the defclass construct: its parser, the check that a class
   may be (re)defined, and the installation of a parsed class. */
#ifndef CLASSPSR_H
#define CLASSPSR_H

#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The construct kind's parse operation: 0 when the class was defined, 1
   after an error. */
int ParseDefclass(const char *logicalName);
/* True while a defclass is being parsed, its slot defaults perhaps running
   user code. */
int DefclassParseInProgress(void);

#ifdef __cplusplus
}
#endif

#endif
