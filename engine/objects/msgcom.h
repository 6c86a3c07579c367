/* msgcom.h: the set-up of message handling (the slot-reference expression
   types, the message atoms, the system handlers of USER, the
   defmessage-handler construct kind, the handler functions and the watch
   items "messages" and "message-handlers") and the handler commands:
   undefmessage-handler, ppdefmessage-handler, list-defmessage-handlers and
   preview-send, with the deletion of a handler by its 1-based index. */
#ifndef MSGCOM_H
#define MSGCOM_H

#include <stdint.h>

#include "expressn.h"
#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The messages init and delete, and the name of the active instance. */
extern SYMBOL_HN *InitMessageAtom;
extern SYMBOL_HN *DeleteMessageAtom;
extern SYMBOL_HN *SelfAtom;

void SetupHandlerSupport(void);
/* The clear function that gives USER its system handlers. */
void InstallSystemHandlers(void);

void UndefmessageHandlerCommand(void);
void PPDefmessageHandlerCommand(void);
void ListDefmessageHandlersCommand(void);
void PreviewSendCommand(void);

/* The handlers of the class (with its superclasses when inherit is set), or
   of every class of the current module for null, then the total. */
void ListHandlers(const char *logicalName, DEFCLASS *cls, int inherit);
/* Writes one line per handler of the classes from position start on, the
   last class first, each class's handlers in creation order; gives the
   number of lines. */
uint32_t PrintHandlersOfClassList(const char *logicalName, CLASS_LINK_ARRAY *classes,
                                  uint32_t start);
/* The handlers a message to an instance of the class would run, nested as
   they would run; none runs. */
void ShowPreviewSend(const char *logicalName, DEFCLASS *cls, const char *message);
/* Index 0 deletes every handler of the class (of every class of the current
   module for a null class); system handlers are refused. */
int DeleteHandlerByIndex(DEFCLASS *cls, uint32_t index);

/* The access and print functions of the "message-handlers" watch item. */
int ChangeHandlerWatchItem(int code, int newState, EXPRESSION *arguments);
int ShowHandlerWatchItem(const char *logicalName, int code, EXPRESSION *arguments);

#ifdef __cplusplus
}
#endif

#endif
