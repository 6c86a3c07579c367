/* pattern.h: the registry of pattern parsers (one per kind of pattern
   entity), the reserved pattern words, the header of every pattern network
   node, walks over all entities, and the field constraints that every kind
   of pattern shares (errors PATTERN). */
#ifndef PATTERN_H
#define PATTERN_H

#include <stdio.h>

#include "constrnt.h"
#include "reorder.h"
#include "scanner.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;
struct entityTypeRecord;
struct partialMatchRecord;
struct joinNode;

/* The header that every node of a pattern network begins with. */
struct patternNodeBase {
    struct partialMatchRecord *alphaFirst;
    struct partialMatchRecord *alphaLast;
    struct joinNode *firstEntryJoin;
    unsigned int testsOneField : 1;
    unsigned int testsFieldRange : 1;
    unsigned int endsPattern : 1;
    unsigned int initialize : 1;
    unsigned int marked : 1;
    unsigned int startsSlot : 1;
    unsigned int closesSlot : 1;
};

typedef int (*PATTERN_RECOGNIZER)(SYMBOL_HN *firstSymbol);
typedef struct ruleLhsNode *(*PATTERN_PARSER)(const char *logicalName, struct scanToken *token);
typedef int (*PATTERN_POST_ANALYSIS)(struct ruleLhsNode *patternCE);
typedef struct patternNodeBase *(*PATTERN_ADDER)(struct ruleLhsNode *patternCE);
typedef void (*PATTERN_REMOVER)(struct patternNodeBase *stopNode);
typedef struct expr *(*FIELD_TEST_GENERATOR)(struct ruleLhsNode *field);
typedef void *(*VARIABLE_REPLACER)(struct expr *node, struct ruleLhsNode *field);
typedef struct expr *(*FIELD_COMPARISON_GENERATOR)(struct ruleLhsNode *field,
                                                   struct ruleLhsNode *other);
typedef void (*PARSER_DATA_RELEASER)(void *data);
typedef void *(*PARSER_DATA_COPIER)(void *data);
typedef void (*PATTERN_RESET_MARKER)(struct patternNodeBase *stopNode, int value);
typedef void (*PATTERN_RESET_DRIVER)(void);
typedef struct ruleLhsNode *(*INITIAL_PATTERN_MAKER)(void);
typedef void (*PATTERN_NODE_REFERENCE_WRITER)(void *node, FILE *output, int imageId,
                                              int maximumIndices);

/* One registered kind of pattern entity. */
struct patternParserEntry {
    const char *name;
    struct entityTypeRecord *entityType;
    short index;
    PATTERN_RECOGNIZER recognize;
    PATTERN_PARSER parse;
    PATTERN_POST_ANALYSIS postAnalysis;
    PATTERN_ADDER addPattern;
    PATTERN_REMOVER removePattern;
    FIELD_TEST_GENERATOR genJoinConstant;
    VARIABLE_REPLACER replaceJoinVariable;
    FIELD_TEST_GENERATOR genJoinVariable;
    FIELD_COMPARISON_GENERATOR genJoinComparison;
    FIELD_TEST_GENERATOR genPatternConstant;
    VARIABLE_REPLACER replacePatternVariable;
    FIELD_TEST_GENERATOR genPatternVariable;
    FIELD_COMPARISON_GENERATOR genPatternComparison;
    PARSER_DATA_RELEASER returnUserData;
    PARSER_DATA_COPIER copyUserData;
    PATTERN_RESET_MARKER markForIncrementalReset;
    PATTERN_RESET_DRIVER incrementalReset;
    INITIAL_PATTERN_MAKER initialPattern;
    PATTERN_NODE_REFERENCE_WRITER writeCReference;
    short priority;
    struct patternParserEntry *next;
};

#define MAXIMUM_PATTERN_PARSERS 8

/* The reserved words, newest first. */
struct reservedPatternWord {
    const char *word;
    const char *constructKind;
    struct reservedPatternWord *next;
};

void ReservePatternKeyword(const char *word, const char *constructKind);
int IsReservedPatternKeyword(const char *word, const char *constructKind);
void ReportReservedPatternKeyword(const char *word, const char *usage);

int RegisterPatternParser(const char *name, int priority, struct entityTypeRecord *entityType,
                          PATTERN_RECOGNIZER recognize, PATTERN_PARSER parse,
                          PATTERN_POST_ANALYSIS postAnalysis, PATTERN_ADDER addPattern,
                          PATTERN_REMOVER removePattern, FIELD_TEST_GENERATOR genJoinConstant,
                          VARIABLE_REPLACER replaceJoinVariable,
                          FIELD_TEST_GENERATOR genJoinVariable,
                          FIELD_COMPARISON_GENERATOR genJoinComparison,
                          FIELD_TEST_GENERATOR genPatternConstant,
                          VARIABLE_REPLACER replacePatternVariable,
                          FIELD_TEST_GENERATOR genPatternVariable,
                          FIELD_COMPARISON_GENERATOR genPatternComparison,
                          PARSER_DATA_RELEASER returnUserData, PARSER_DATA_COPIER copyUserData,
                          PATTERN_RESET_MARKER markForIncrementalReset,
                          PATTERN_RESET_DRIVER incrementalReset,
                          INITIAL_PATTERN_MAKER initialPattern,
                          PATTERN_NODE_REFERENCE_WRITER writeCReference);
struct patternParserEntry *PatternParserAt(int index);
struct patternParserEntry *FindPatternParser(const char *name);
/* The first parser in priority order (null when none is registered). */
struct patternParserEntry *FirstPatternParser(void);
void NextEntityAcrossParsers(struct patternParserEntry **parser, void **entity);
void DetachPattern(int parserIndex, struct patternNodeBase *stopNode);
int RunPatternPostAnalysis(struct ruleLhsNode *firstCE);

/* A record that parsed fields name as their declared constraints, kept
   until the rule being parsed is done with (ReleaseDeclaredConstraints):
   the field nodes may be copied into the disjuncts of an or, and their own
   records replaced by analysis, while the check of their literals still
   reads the declared one. Null stays null. A rule parsed while another is
   (built by a call in its conditions) releases only the records kept since
   it began: DeclaredConstraintsKept gives the count to release from. */
CONSTRAINT_RECORD *KeepDeclaredConstraints(CONSTRAINT_RECORD *record);
size_t DeclaredConstraintsKept(void);
void ReleaseDeclaredConstraints(size_t from);

struct ruleLhsNode *ParseFieldRestrictions(const char *logicalName, struct scanToken *token,
                                           int multifieldSlot, SYMBOL_HN *slotName,
                                           int slotNumber, CONSTRAINT_RECORD *record,
                                           int firstPosition);
struct ruleLhsNode *ParseConnectedConstraint(const char *logicalName, struct scanToken *token,
                                             int *error);
struct ruleLhsNode *ParseConstraintTerm(const char *logicalName, struct scanToken *token,
                                        int *error);
int CheckFieldKindMixing(struct ruleLhsNode *top);
/* Drops the fields of a pattern's chain that test nothing: single fields
   without a test, lone multifield items without one (a lone item with a
   test becomes a single field, its extent fixed by the slot's length), and
   slots left without fields. A multifield slot gets its length test on its
   first field, or, with no fields at all, the test that it is empty. The
   node keep (or null) stays whatever it holds. */
struct ruleLhsNode *PruneUntestedFields(struct ruleLhsNode *chain, struct ruleLhsNode *keep,
                                        void (*addEmptySlotTest)(struct ruleLhsNode *slot),
                                        void (*addSlotLengthTest)(struct ruleLhsNode *firstField));
void CountFieldKinds(struct ruleLhsNode *firstField);

#ifdef __cplusplus
}
#endif

#endif
