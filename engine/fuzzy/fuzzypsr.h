/* fuzzypsr.h: the syntax of fuzzy values: explicit sets (pairs, S, Z, PI),
   linguistic expressions over a variable's terms and modifiers, the numeric
   operands of sets and certainty factors, the building of sets from their
   expressions at run time, and the application of modifiers. */
#ifndef FUZZYPSR_H
#define FUZZYPSR_H

#include "expressn.h"
#include "fuzzylv.h"
#include "fuzzyval.h"
#include "scanner.h"

#ifdef __cplusplus
extern "C" {
#endif

struct deftemplate;

/* The value of a fact of a fuzzy template, as ParseFuzzyValue reads it
   with the template's linguistic variable. */
EXPRESSION *ParseFuzzySlotValue(const char *logicalName, struct scanToken *token, int *error,
                                int constantsOnly, struct deftemplate *deftemplate);
/* The value of a fact of a fuzzy variable, from the token after the
   template's name: a constant set or a linguistic expression becomes a
   fuzzy-value constant, a set with variable parts an expression of type
   70 to 73. The token record then holds the token after the value (the
   fact's ")"). Null with *error set after a message. */
EXPRESSION *ParseFuzzyValue(const char *logicalName, struct scanToken *token, int *error,
                            int constantsOnly, struct fuzzyLv *lv);
/* The set a fuzzy pattern tests, from the current token: null for the
   wildcard "?" (the next token is read) and after an error (*error set to
   1); else a new set the caller owns. The token after the expression is
   left in the token record. */
struct fuzzy_value *ParseFuzzySlotPattern(const char *logicalName, struct scanToken *token,
                                          struct fuzzyLv *lv, int *error);
/* NOT, OR, brackets and modifiers over the variable's terms, from the
   current token up to the closing ")" left in the token record: a new set
   named by the expression's text, or null with *error set. */
struct fuzzy_value *ParseLinguisticExpression(const char *logicalName, struct scanToken *token,
                                              struct fuzzyLv *lv, int *error);
/* An explicit set from its "(" (the current token): a node of type 70 to
   73; *constant tells whether all its numbers are constants. */
EXPRESSION *ParseFuzzySetExpression(const char *logicalName, struct scanToken *token,
                                    struct universe *universe, int constantsOnly, int *constant);
/* A number (as a float constant), a single-field or global variable, or a
   function call, from the current token; null with *error set. Reads no
   token beyond the operand. */
EXPRESSION *ParseNumericOperand(const char *logicalName, struct scanToken *token, int *error,
                                int constantsOnly);

/* A new pool text "a b"; the caller frees it with FreeJoinedText. */
char *JoinWithBlank(const char *a, const char *b);
void FreeJoinedText(char *text);

/* Replaces each membership y of the set by the modifier's function of y,
   clamped to 0.0..1.0. 0 after the message when a deffunction gives no
   float, and when a system function reports an error (the evaluation-error
   flag then stays set); the points not yet reached keep their memberships. */
int ModifyMemberships(struct modifier *modifier, struct fuzzy_value *value);
/* Names the set "modifier name", densifies it and modifies its memberships;
   the result of ModifyMemberships. */
int ApplyModifier(struct modifier *modifier, struct fuzzy_value *value);

#ifdef __cplusplus
}
#endif

#endif
