/* inscom.h: the set-up of the instance functions and the instance commands
   that neither create nor change slots: delete-instance, unmake-instance,
   instances, ppinstance, the conversions between symbols, instance names
   and addresses, the type predicates, instance-existp and class; and the
   interface through which a host program deletes, creates, finds, reads
   and writes instances. */
#ifndef INSCOM_H
#define INSCOM_H

#include <stddef.h>

#include "evaluatn.h"
#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

void RegisterInstanceFunctions(void);

int DeleteInstanceCommand(void);
int UnmakeInstanceCommand(void);
void InstancesCommand(void);
void PPInstanceCommand(void);
void SymbolToInstanceName(DATA_OBJECT *result);
void *InstanceNameToSymbol(void);
void InstanceAddressCommand(DATA_OBJECT *result);
int InstanceAddressPCommand(void);
int InstanceNamePCommand(void);
void InstanceNameCommand(DATA_OBJECT *result);
int InstancePCommand(void);
int InstanceExistPCommand(void);
/* class, and type of the generic functions: the class name of a value. */
void ClassCommand(DATA_OBJECT *result);

/* The instances of a module (every module for null), of a class only when
   a class name is given, and of its subclasses too with inherit. */
void ListInstances(const char *logicalName, struct defmodule *module, const char *className,
                   int inherit);

/* Deletes the instance directly (every instance for null); 1 when all of
   them went. */
int RemoveInstanceOrAll(INSTANCE_REC *instance);
/* Makes the instance a text "([name] of class (slot value...)...)" gives. */
INSTANCE_REC *MakeInstanceFromText(const char *text);
/* An instance whose slots keep their placeholders. */
INSTANCE_REC *NewUninitializedInstance(DEFCLASS *cls, const char *name);
INSTANCE_REC *LookupInstanceByText(struct defmodule *module, const char *name, int searchImports);
/* False in the result and the evaluation-error flag when the instance is
   stale or has no such slot. */
void ReadSlotValue(INSTANCE_REC *instance, const char *slotName, DATA_OBJECT *result);
int AssignSlotValue(INSTANCE_REC *instance, const char *slotName, DATA_OBJECT *value);
/* The instance's pretty form on one line, cut to fit the buffer with its
   terminator. */
void InstancePPForm(char *buffer, size_t size, INSTANCE_REC *instance);

#ifdef __cplusplus
}
#endif

#endif
