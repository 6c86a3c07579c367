/* fuzzypsr.h: the syntax of fuzzy values: explicit sets (pairs, S, Z, PI),
   linguistic expressions over a variable's terms and modifiers, the numeric
   operands of sets and certainty factors, the building of sets from their
   expressions at run time, and the application of modifiers. */
#ifndef FUZZYPSR_H
#define FUZZYPSR_H

#include "expressn.h"
#include "fuzzylv.h"
#include "fuzzyval.h"

#ifdef __cplusplus
extern "C" {
#endif

struct deftemplate;
struct scanToken;

/* The value of a fact of a fuzzy template, read from the token after the
   template's name; the token record then holds the token after the value
   (the fact's ")"). Null with *error set after a message. */
EXPRESSION *ParseFuzzySlotValue(const char *logicalName, struct scanToken *token, int *error,
                                int constantsOnly, struct deftemplate *deftemplate);

/* A number (as a float constant), a single-field or global variable, or a
   function call, from the current token; null with *error set. Reads no
   token beyond the operand. */
EXPRESSION *ParseNumericOperand(const char *logicalName, struct scanToken *token, int *error,
                                int constantsOnly);

/* A new pool text "a b"; the caller frees it with FreeJoinedText. */
char *JoinWithBlank(const char *a, const char *b);
void FreeJoinedText(char *text);

/* Replaces each membership y of the set by the modifier's function of y,
   clamped to 0.0..1.0. */
void ModifyMemberships(struct modifier *modifier, struct fuzzy_value *value);
/* Names the set "modifier name", densifies it and modifies its memberships. */
void ApplyModifier(struct modifier *modifier, struct fuzzy_value *value);

#ifdef __cplusplus
}
#endif

#endif
