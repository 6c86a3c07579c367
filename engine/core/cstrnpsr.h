/* cstrnpsr.h: the constraint attributes of slots (type, range, cardinality
   and the allowed-... lists) read into a constraint record, the check of
   their agreement, and the overlay of inherited attributes. */
#ifndef CSTRNPSR_H
#define CSTRNPSR_H

#include "constrnt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Which attributes have been read for the slot in hand, bits 0 to 10. */
struct attributeParseFlags
  {
   unsigned int typeGiven : 1;
   unsigned int rangeGiven : 1;
   unsigned int allowedSymbolsGiven : 1;
   unsigned int allowedStringsGiven : 1;
   unsigned int allowedLexemesGiven : 1;
   unsigned int allowedFloatsGiven : 1;
   unsigned int allowedIntegersGiven : 1;
   unsigned int allowedNumbersGiven : 1;
   unsigned int allowedValuesGiven : 1;
   unsigned int allowedInstanceNamesGiven : 1;
   unsigned int cardinalityGiven : 1;
  };

void ResetConstraintParseFlags(struct attributeParseFlags *flags);
int IsConstraintAttributeName(const char *name);
/* Reads the rest of the attribute, its ")" included, after "(" and its name;
   1 on success, 0 after an error has been reported. */
int ParseConstraintAttribute(const char *logicalName, const char *attributeName, CONSTRAINT_RECORD *record,
                             struct attributeParseFlags *flags, int multifield);
/* 1 when the slot's attributes agree, else 0 after reporting the conflict. */
int CheckConstraintAttributeConflicts(CONSTRAINT_RECORD *record);
/* Fills in from the source every attribute the flags say was not given. */
void ApplyConstraintOverlay(struct attributeParseFlags *flags, CONSTRAINT_RECORD *record,
                            CONSTRAINT_RECORD *source);

#ifdef __cplusplus
}
#endif

#endif
