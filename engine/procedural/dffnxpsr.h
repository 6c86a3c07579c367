/* dffnxpsr.h: the deffunction parser and its name tests (errors DFFNXPSR,
   and DFNXPSR for a redefinition while executing). */
#ifndef DFFNXPSR_H
#define DFFNXPSR_H

#ifdef __cplusplus
extern "C" {
#endif

/* The construct kind's parse operation: 0 when the deffunction was
   installed, 1 after an error. */
int ReadDeffunctionConstruct(const char *logicalName);
/* False, after the message, when the name may not be a deffunction's. */
int CheckDeffunctionName(const char *name);

#ifdef __cplusplus
}
#endif

#endif
