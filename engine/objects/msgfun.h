/* msgfun.h: the message handlers of a class: inserting a handler, finding
   one by message name and type, removing marked handlers, deleting by name
   and type, handler type names, handler descriptions, and the access by
   1-based handler index that saves, watch items and embedding programs use. */
#ifndef MSGFUN_H
#define MSGFUN_H

#include <stdint.h>

#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The state of the "message-handlers" watch item; new handlers copy it. */
extern short WatchMessageHandlers;

/* "around", "before", "primary", "after", by handler type code. */
extern const char *const HandlerTypeNames[4];

/* Appends a handler of that message and type; the caller counts the name
   up and fills in counts, body and pretty form. */
HANDLER *InsertHandler(DEFCLASS *cls, SYMBOL_HN *messageName, int type);
/* The first position in handlerOrder of a handler of that message, or -1. */
int32_t FindHandlerNamePosition(DEFCLASS *cls, SYMBOL_HN *messageName);
HANDLER *FindHandlerByType(DEFCLASS *cls, SYMBOL_HN *messageName, int type);
int32_t FindHandlerIndexByType(DEFCLASS *cls, SYMBOL_HN *messageName, int type);
int AnyHandlerBusy(DEFCLASS *cls);

/* A type of -1 stands for every type, the message "*" for every message. */
int DeleteHandlersOfClass(DEFCLASS *cls, SYMBOL_HN *messageName, int type, int report);
void RemoveMarkedHandlers(DEFCLASS *cls);
/* A null class means every class of the current module, a null message
   every message, a null type name every type. */
int DeleteHandlers(DEFCLASS *cls, SYMBOL_HN *messageName, const char *typeName);

/* MAROUND to MAFTER, or MERROR after MSGFUN 7. */
int HandlerTypeCode(const char *functionName, const char *typeName);
void PrintHandlerDescription(const char *logicalName, HANDLER *handler, int newline);
/* MSGFUN 8. */
void ReportHandlerDeleteFailure(const char *className);

/* MSGFUN 1. */
void ReportNoPrimaryHandler(const char *messageName);
/* Whether the current frame's argument count suits the running handler;
   MSGFUN 2 with the evaluation-error flag otherwise. */
int CheckHandlerArgumentCount(void);
/* MSGFUN 3, naming "[instance] of class" or "class c". */
void ReportSlotWriteDenied(const char *slotName, int instanceForm, void *instanceOrClass);
/* MSGFUN 4 with the evaluation-error flag. */
void ReportOutsideHandler(const char *functionName);
/* Whether a function that works on ?self may run: a handler is running and,
   when asked, ?self is an instance; MSGFUN 4, MSGFUN 5 or INSFUN 4 with the
   evaluation-error flag otherwise. */
int CheckInsideHandler(const char *functionName, int instanceRequired);
/* MSGFUN 6. */
void ReportPrivateSlotAccess(SLOT_DESC *slot, DEFCLASS *handlerClass);

/* Handlers counted from 1 in creation order; 0 ends the walk. */
uint32_t NextHandlerIndex(DEFCLASS *cls, uint32_t index);
const char *HandlerName(DEFCLASS *cls, uint32_t index);
const char *HandlerTypeName(DEFCLASS *cls, uint32_t index);
const char *HandlerPrettyForm(DEFCLASS *cls, uint32_t index);
int HandlerWatchState(DEFCLASS *cls, uint32_t index);
void SetHandlerWatchState(int state, DEFCLASS *cls, uint32_t index);
/* The index of the handler, 0 when there is none. */
uint32_t FindHandlerIndex(DEFCLASS *cls, const char *messageName, const char *typeName);
int HandlerDeletable(DEFCLASS *cls, uint32_t index);

#ifdef __cplusplus
}
#endif

#endif
