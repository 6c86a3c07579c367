/* msgcom.h: message-handler commands: the listing of the handlers of a list
   of classes, most general class first, and the deletion of a handler by
   its 1-based index. */
#ifndef MSGCOM_H
#define MSGCOM_H

#include <stdint.h>

#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes one line per handler of the classes from position start on, the
   last class first, each class's handlers in creation order; gives the
   number of lines. */
uint32_t PrintHandlersOfClassList(const char *logicalName, CLASS_LINK_ARRAY *classes,
                                  uint32_t start);
/* Index 0 deletes every handler of the class (of every class of the current
   module for a null class). */
int DeleteHandlerByIndex(DEFCLASS *cls, uint32_t index);

#ifdef __cplusplus
}
#endif

#endif
