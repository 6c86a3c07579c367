/* msgpass.h: sending messages: the message context, the applicable
   handlers of a message in around, before, primary and after order, the
   handler chain with call-next-handler and override-next-handler, the
   traces, and the slot access of handler bodies (?self:slot references,
   dynamic-get and dynamic-put). */
#ifndef MSGPASS_H
#define MSGPASS_H

#include "evaluatn.h"
#include "expressn.h"
#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The expression types of ?self:slot reads and writes; the value is a bit
   map of the owner class id and the slot id (16 bits each, low byte
   first). */
#define HANDLER_GET 58
#define HANDLER_PUT 59

/* The state of the "messages" watch item. */
extern short WatchMessages;

/* The message being sent, the running handler's link and the link after
   it, and the innermost send's handler list; each null outside sends. */
extern SYMBOL_HN *CurrentMessageName;
extern HANDLER_LINK *CurrentHandlerLink;
extern HANDLER_LINK *NextHandlerLink;
extern HANDLER_LINK *CurrentHandlerList;

/* The handler now running, or null. */
HANDLER *RunningHandler(void);

/* Sends the message; the first argument is the receiver. The result is
   FALSE after any error. (Not named SendMessage, which is the window
   system's.) */
void SendObjectMessage(DATA_OBJECT *result, EXPRESSION *arguments, SYMBOL_HN *message);
/* A null result drops the answer. */
void SendToInstance(SYMBOL_HN *message, INSTANCE_REC *instance, DATA_OBJECT *result,
                    EXPRESSION *extraArguments);
void SendCommand(DATA_OBJECT *result);
/* The embedding form: the arguments are read from a text of constants. */
void SendMessageText(DATA_OBJECT *receiver, const char *message, const char *arguments,
                     DATA_OBJECT *result);

/* Null after MSGFUN 1 when no primary handler applies. Every node holds its
   handler and the handler's class busy until released. */
HANDLER_LINK *GatherApplicableHandlers(DEFCLASS *cls, SYMBOL_HN *message);
void ReleaseHandlerLinks(HANDLER_LINK *list);
void RunHandlerChain(DATA_OBJECT *result);

int NextHandlerAvailable(void);
void CallNextHandler(DATA_OBJECT *result);
/* Argument n of the current procedure frame; 0 is the active instance. */
DATA_OBJECT *CurrentFrameArgument(int n);

void DynamicHandlerGetSlot(DATA_OBJECT *result);
void DynamicHandlerPutSlot(DATA_OBJECT *result);
int EvaluateSlotReadReference(void *value, DATA_OBJECT *result);
int EvaluateSlotWriteReference(void *value, DATA_OBJECT *result);
/* The bit map of a slot reference: the owner class id, then the slot id. */
BITMAP_HN *SlotReferenceBitMap(uint32_t classId, uint32_t slotId);

void TraceMessage(const char *logicalName, const char *marker);
void TraceHandler(const char *logicalName, HANDLER_LINK *link, const char *marker);
/* "message-handler " and the running handler's description, on werror. */
void PrintCurrentHandlerOwner(void);

#ifdef __cplusplus
}
#endif

#endif
