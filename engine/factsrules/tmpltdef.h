/* tmpltdef.h: deftemplates: the template and slot records, the deftemplate
   construct and its commands, implied templates, template scope, slot
   look-up, the printing of template facts and the per-template "facts"
   watch flags. */
#ifndef TMPLTDEF_H
#define TMPLTDEF_H

#include <stdint.h>

#include "constrct.h"
#include "constrnt.h"
#include "evaluatn.h"
#include "expressn.h"
#include "moduldef.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A template reference inside expressions. */
#define DEFTEMPLATE_PTR 44

struct factRecord;
struct factPatternNode;
struct fuzzyLv;

/* One slot: multislots hold a multifield; noDefault is (default ?NONE);
   defaultPresent a static default (defaultList holds its constant values);
   defaultDynamic a default evaluated at every use. With none of the three
   the default comes from the constraint record. */
struct templateSlot {
    SYMBOL_HN *slotName;
    unsigned int multislot : 1;
    unsigned int noDefault : 1;
    unsigned int defaultPresent : 1;
    unsigned int defaultDynamic : 1;
    CONSTRAINT_RECORD *constraints;
    struct expr *defaultList;
    struct templateSlot *next;
};

/* A template. implied: an ordered relation, made on first use; inScope:
   visible from the current module as of the last scope update. The busy
   count holds the facts of the template and the expressions that refer to
   it; patternNetwork is the top level of its fact pattern network. A fuzzy
   template has no slots, one value, and its linguistic variable. */
struct deftemplate {
    struct constructBase header;
    struct templateSlot *slotList;
    unsigned int implied : 1;
    unsigned int watch : 1;
    unsigned int inScope : 1;
    unsigned int numberOfSlots : 29;
    int32_t busyCount;
    struct factPatternNode *patternNetwork;
    struct fuzzyLv *fuzzyLv;
};

struct deftemplateModule {
    struct defmoduleItemHeader header;
};

typedef struct deftemplate DEFTEMPLATE;

extern struct constructKind *DeftemplateConstruct;
extern int DeftemplateModuleIndex;

/* Set-up. */
void SetupDeftemplateConstruct(void);
void SetupDeftemplateModuleItem(void);
void SetupDeftemplateCommands(void);

/* Look-up and walks. */
struct deftemplate *LookupDeftemplate(const char *name);
struct deftemplate *NextDeftemplate(struct deftemplate *deftemplate);
struct deftemplateModule *DeftemplateModuleHeader(struct defmodule *module);
const char *DeftemplateName(struct deftemplate *deftemplate);
int IsFuzzyDeftemplate(struct deftemplate *deftemplate);

/* Deletion and lifetime. */
int DeftemplateMayBeDeleted(void *deftemplate);
int DeleteDeftemplate(void *deftemplate);
void FreeDeftemplate(void *deftemplate);
void RetainDeftemplateParts(struct deftemplate *deftemplate);
void FreeTemplateSlots(struct templateSlot *slots);
void RetainDeftemplate(void *deftemplate);
void ReleaseDeftemplate(void *deftemplate);
/* The watch flags of the template freed last: bit 0 its watch bit. */
extern short DeletedTemplateWatchFlags;

/* Implied templates, "initial-fact", scope. */
struct deftemplate *MakeImplicitDeftemplate(SYMBOL_HN *name, int implied);
void RestoreInitialFactTemplate(void);
void UpdateDeftemplateScope(void);

/* Slots. */
struct templateSlot *FindTemplateSlot(struct deftemplate *deftemplate, SYMBOL_HN *name,
                                      int *position);
void ReportInvalidSlot(const char *slotName, const char *templateName);
void ReportSingleFieldSlotViolation(const char *slotName);

/* Printing a fact of a template with slots or of a fuzzy template. */
void PrintTemplateFact(const char *logicalName, struct factRecord *fact);

/* Listings. */
void CollectDeftemplateNames(DATA_OBJECT *result, struct defmodule *module);
int PrintDeftemplatePrettyForm(const char *logicalName, const char *name);
void PrintDeftemplatesList(const char *logicalName, struct defmodule *module);
void WriteDeftemplatesForSave(const char *logicalName);

/* The "facts" watch item's side of templates. */
int DeftemplateWatchFlag(void *deftemplate);
void SetDeftemplateWatchFlag(int on, void *deftemplate);
int DeftemplateWatchAccess(int code, int newState, EXPRESSION *arguments);
int DeftemplateWatchPrint(const char *logicalName, int code, EXPRESSION *arguments);

/* The language functions. */
void GetDeftemplateListFunction(DATA_OBJECT *result);
void UndeftemplateCommand(void);
void *DeftemplateModuleFunction(void);
void ListDeftemplatesCommand(void);
void PPDeftemplateCommand(void);

#ifdef __cplusplus
}
#endif

#endif
