/* objrtbld.h: object patterns in rules: the "objects" pattern parser, the
   class set of each pattern and its narrowing by the slots' constraints,
   and the object pattern network (a discrimination tree of test steps whose
   leaves are the alpha nodes the joins enter from), with its building,
   sharing and dismantling (errors OBJRTBLD). */
#ifndef OBJRTBLD_H
#define OBJRTBLD_H

#include <stdint.h>

#include "pattern.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;
struct objectAlphaNode;

/* One test step. Nodes of a level with the same slot and field form a
   group and stand together, those with a positive constant test last.
   whichField is the field's nominal position in its slot (0 for the is-a
   and name attributes); leaveFields the single fields its slot must keep
   after it. Positions and ids are 32-bit: no slot or field is cut short. */
struct objectPatternNode {
    unsigned int blocked : 1;
    unsigned int multifieldNode : 1;
    unsigned int endSlot : 1;
    uint32_t whichField;
    uint32_t leaveFields;
    uint32_t passMark;
    uint32_t slotNameId;
    struct expr *networkTest;
    struct objectPatternNode *nextLevel;
    struct objectPatternNode *lastLevel;
    struct objectPatternNode *leftNode;
    struct objectPatternNode *rightNode;
    struct objectAlphaNode *alphaNodes;
    int32_t binaryIndex;
};

/* One ending of a pattern: its path's last node, its class set and slot
   set (both counted bit-map atoms; the slot set null when the pattern names
   no slot beyond is-a and name). */
struct objectAlphaNode {
    struct patternNodeBase header;
    uint32_t passMark;
    BITMAP_HN *classSet;
    BITMAP_HN *slotSet;
    struct objectPatternNode *patternNode;
    struct objectAlphaNode *nextInGroup;
    struct objectAlphaNode *nextTerminal;
    int32_t binaryIndex;
};

typedef struct objectPatternNode OBJECT_PATTERN_NODE;
typedef struct objectAlphaNode OBJECT_ALPHA_NODE;

/* Reserves "object", registers the "objects" pattern parser,
   object-pattern-match-delay and the network tests. */
void InitializeObjectPatterns(void);

/* The operations of the "objects" pattern parser. */
int RecognizeObjectPattern(SYMBOL_HN *word);
struct ruleLhsNode *ParseObjectPattern(const char *logicalName, struct scanToken *token);
int AnalyzeObjectPattern(struct ruleLhsNode *patternCE);
struct patternNodeBase *AddObjectPatternToNetwork(struct ruleLhsNode *patternCE);
void RemoveObjectPatternFromNetwork(struct patternNodeBase *stopNode);
void DropClassSetReference(void *atom);
void *CopyClassSetReference(void *atom);
void MarkObjectPatternForReset(struct patternNodeBase *stopNode, int value);
void ResetObjectPatternsIncrementally(void);
struct ruleLhsNode *BuildInitialObjectPattern(void);

/* The network's roots: the first node of the top level and the list of
   every alpha node, newest first. The setters only store the pointer. */
OBJECT_PATTERN_NODE *GetObjectNetworkPointer(void);
void SetObjectNetworkPointer(OBJECT_PATTERN_NODE *node);
OBJECT_ALPHA_NODE *GetObjectNetworkTerminalPointer(void);
void SetObjectNetworkTerminalPointer(OBJECT_ALPHA_NODE *node);

/* Id sets (class sets over class ids, slot sets over slot ids): a 32-bit
   little-endian highest id h, then h/8 + 1 bytes, bit n of byte n/8
   standing for id n. */
#define ID_SET_HEADER 4
uint32_t IdSetHighest(const unsigned char *set);
unsigned IdSetSize(uint32_t highest);
int IdSetHas(const unsigned char *set, uint32_t id);
/* True when the sets share an id. */
int IdSetsIntersect(const unsigned char *first, const unsigned char *second);
const unsigned char *BitMapBytes(BITMAP_HN *atom);

#ifdef __cplusplus
}
#endif

#endif
