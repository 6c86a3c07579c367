/* msgpsr.h: the defmessage-handler parser, the slot accessor handlers of a
   new class, and the refusal to change a system handler. */
#ifndef MSGPSR_H
#define MSGPSR_H

#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The parse operation of the "defmessage-handler" construct kind: 0 when
   the handler was installed, 1 after an error. */
int ParseHandlerConstruct(const char *logicalName);
/* Makes the get- and put- handlers the slot's accessor flags ask for. */
void CreateSlotAccessors(SLOT_DESC *slot);
/* MSGPSR 3. */
void ReportSystemHandlerChange(void);

#ifdef __cplusplus
}
#endif

#endif
