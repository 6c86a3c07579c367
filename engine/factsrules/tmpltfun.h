/* tmpltfun.h: modify and duplicate (their parsers, the resolution of slot
   names inside rule actions, and the commands), the dynamic constraint check
   of an asserted template fact, and the error of a multifield value given to
   a single-field slot. */
#ifndef TMPLTFUN_H
#define TMPLTFUN_H

#include "evaluatn.h"
#include "expressn.h"
#include "tmpltdef.h"

#ifdef __cplusplus
extern "C" {
#endif

struct factRecord;

void SetupModifyDuplicate(void);
void ModifyCommand(DATA_OBJECT *result);
void DuplicateCommand(DATA_OBJECT *result);
EXPRESSION *ParseModifyCall(EXPRESSION *call, const char *logicalName);
EXPRESSION *ParseDuplicateCall(EXPRESSION *call, const char *logicalName);

/* Turns the slot names of a modify or duplicate call in a rule's actions
   into slot positions counted from 0, when the fact variable is bound to a
   pattern of a template with slots; lhs is the rule's first conditional
   element as parsed. 1, or 0 after an error. */
struct ruleLhsNode;
int ResolveModifySlotNames(EXPRESSION *call, const char *functionName, struct ruleLhsNode *lhs);
/* The relation of the pattern the variable is bound to, or null. */
SYMBOL_HN *TemplateOfFactVariable(SYMBOL_HN *variable, struct ruleLhsNode *lhs);

/* TMPLTFUN 2; sets the evaluation-error flag. Either argument may be null. */
void ReportMultifieldIntoSingleSlot(struct templateSlot *slot, struct deftemplate *deftemplate);
/* With dynamic constraint checking on, reports the first slot of the fact
   whose value breaks its constraints and sets the halt flag. */
void CheckFactSlotConstraints(struct factRecord *fact);

/* The slot at position n counted from 0, or null; the position of a named
   slot counted from 1, or 0. */
struct templateSlot *NthTemplateSlot(struct deftemplate *deftemplate, int n);
int TemplateSlotPosition(struct deftemplate *deftemplate, SYMBOL_HN *slotName);

#ifdef __cplusplus
}
#endif

#endif
