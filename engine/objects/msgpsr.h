/* msgpsr.h: the message-handler parser's services to the class parser: the
   slot accessor handlers of a new class, and the refusal to change a system
   handler. */
#ifndef MSGPSR_H
#define MSGPSR_H

#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes the get- and put- handlers the slot's accessor flags ask for. */
void CreateSlotAccessors(SLOT_DESC *slot);
/* MSGPSR 3. */
void ReportSystemHandlerChange(void);

#ifdef __cplusplus
}
#endif

#endif
