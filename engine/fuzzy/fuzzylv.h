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

/* The checks of the parameters of a standard set (S or Z feet p1 < p2; PI
   width p1 and centre p2) against a universe. Values beyond a bound by no
   more than the tolerance are clamped onto it, and the S and Z feet are
   compared after clamping, so that no set has an x outside the universe
   or two equal x values. Each failure reports its message, worded for the
   context, through report, and gives 0. */
struct standardSetMessages {
    const char *widthNotPositive;
    const char *firstTooSmall;
    const char *firstTooLarge;
    const char *centreOutOfRange;
    const char *spanTooSmall;
    const char *spanTooLarge;
    const char *secondTooLarge;
    const char *secondNotAbove;
};
typedef void (*FUZZY_MESSAGE_REPORTER)(const char *text);
int CheckFirstStandardParameter(const struct universe *universe, short code, double *p1,
                                const struct standardSetMessages *messages,
                                FUZZY_MESSAGE_REPORTER report);
int CheckSecondStandardParameter(const struct universe *universe, short code, double *p1,
                                 double *p2, const struct standardSetMessages *messages,
                                 FUZZY_MESSAGE_REPORTER report);

/* Reads the next token of fuzzy syntax into the pretty-print text with a
   blank before it, except right after "(" and before ")". *afterOpen tells
   whether the token before was "(" and is updated. */
void ScanFuzzyToken(const char *logicalName, struct scanToken *token, int *afterOpen);

/* Parses a fuzzy template's body from the number in the token (the lower
   end of the universe) through the template's closing ")", which is left
   as the current token: the new variable, or null with *error set to 1
   after its own message. */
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
