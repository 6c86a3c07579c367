/* factlhs.h: the parser of fact patterns in rules: ordered patterns,
   template patterns with their slot tests, patterns of fuzzy templates, and
   the initial pattern (initial-fact). */
#ifndef FACTLHS_H
#define FACTLHS_H

#include "reorder.h"
#include "scanner.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct deftemplate;
struct templateSlot;

int RecognizeFactPattern(SYMBOL_HN *firstSymbol);
struct ruleLhsNode *ParseFactPattern(const char *logicalName, struct scanToken *token);
struct ruleLhsNode *ParseOrderedPattern(const char *logicalName, struct scanToken *token);
struct ruleLhsNode *ParseTemplatePattern(const char *logicalName, struct scanToken *token,
                                         struct deftemplate *deftemplate);
struct ruleLhsNode *ParseTemplateSlotPatterns(const char *logicalName, struct scanToken *token,
                                              struct deftemplate *deftemplate, int *error);
struct ruleLhsNode *ParseSlotPattern(const char *logicalName, struct scanToken *token,
                                     struct templateSlot *slot, int *error, int number);
struct ruleLhsNode *MakeInitialFactPattern(void);

#ifdef __cplusplus
}
#endif

#endif
