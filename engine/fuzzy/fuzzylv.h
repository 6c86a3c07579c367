/* fuzzylv.h: linguistic variables of fuzzy templates (universe of discourse,
   primary terms, modifiers): their records, the parser of a fuzzy
   deftemplate's body, and installing and removing a variable. */
#ifndef FUZZYLV_H
#define FUZZYLV_H

#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct FunctionDefinition;
struct scanToken;
struct token;
typedef struct deffunctionStruct DEFFUNCTION;

/* The interval of numbers the variable ranges over; units may be null. */
struct universe {
    double from;
    double to;
    SYMBOL_HN *units;
};

/* A named fuzzy set over the universe: the atom's set carries the name. */
struct primary_term {
    FUZZY_VALUE_HN *fuzzyValue;
    struct primary_term *next;
};

/* A function reshaping memberships: exactly one of function (a system
   function) and deffunction is set. */
struct modifier {
    SYMBOL_HN *name;
    struct FunctionDefinition *function;
    DEFFUNCTION *deffunction;
    struct modifier *next;
};

/* Terms in the order written (never empty); modifiers may be none. */
struct fuzzyLv {
    struct universe *universe;
    struct primary_term *primaryTerms;
    struct modifier *modifiers;
};

/* The tolerance for x values and standard-function parameters. */
double UniverseTolerance(const struct universe *universe);

/* Parses a fuzzy template's body from the number in the token (the lower
   end of the universe) through the template's closing ")": the new
   variable, or null with *error set to 1 after its own message. */
struct fuzzyLv *ParseFuzzyDeftemplate(const char *logicalName, struct scanToken *token, int *error);

void InstallFuzzyLv(struct fuzzyLv *lv);
void RemoveFuzzyLv(struct fuzzyLv *lv);
void ReleaseUniverse(struct universe *universe);
void ReleasePrimaryTermList(struct primary_term *terms);
void ReleaseModifierList(struct modifier *modifiers);

struct primary_term *FindPrimaryTerm(struct fuzzyLv *lv, SYMBOL_HN *name);
struct modifier *FindModifier(struct fuzzyLv *lv, SYMBOL_HN *name);

#ifdef __cplusplus
}
#endif

#endif
