/* factmngr.h: the fact manager: fact records and the entity operations of
   facts, the fact list, the fact hash table, assert and retract, the garbage
   facts, fact printing and the slot-level interface for building facts. */
#ifndef FACTMNGR_H
#define FACTMNGR_H

#include <stddef.h>
#include <stdint.h>

#include "evaluatn.h"
#include "multifld.h"

#ifdef __cplusplus
extern "C" {
#endif

struct deftemplate;
struct patternMatchLink;
struct dependencyLink;

/* The operations of a kind of pattern entity (facts, instances): the
   handler record of its type code, then the basis counts and re-matching. */
struct entityTypeRecord {
    struct primitiveTypeRecord base;
    void (*decrementBasisCount)(void *entity);
    void (*incrementBasisCount)(void *entity);
    void (*match)(void *entity);
};

/* The first fields of every fact and every instance. */
struct entityHeader {
    struct entityTypeRecord *typeRecord;
    struct dependencyLink *dependents;
    uint32_t busyCount;
    int32_t timeTag;
};

/* One fact. The record and its own field block are one allocation: fields
   points just past the record (a nested block with a flexible array would
   not be C). An ordered fact has one multifield field, a
   fact of a template with slots one field per slot, a fuzzy fact one
   fuzzy-value field. */
struct factRecord {
    struct entityHeader header;
    struct deftemplate *deftemplate;
    struct patternMatchLink *patternMatches;
    int32_t factIndex;
    int32_t depth;
    unsigned int garbage : 1;
    double certainty;
    struct factRecord *previous;
    struct factRecord *next;
    struct multifieldBlock *fields;
    /* The fact's entry in the hash table while it is asserted. */
    struct factHashEntry *hashEntry;
};

typedef struct factRecord FACT_RECORD;

#define FACT_HASH_SIZE 1013

/* An entry of the hash table: the fact and the next entry of its bucket.
   Beside the buckets the entries are linked back and chained by a private
   content hash, so that a duplicate is found and an entry removed without
   walking a bucket however long it grows. */
struct factHashEntry {
    struct factRecord *fact;
    struct factHashEntry *next;
    struct factHashEntry *previous;
    struct factHashEntry *indexNext;
    struct factHashEntry *indexPrevious;
    uint64_t contentHash;
    int bucket;
};

/* Stands for a fact wherever a constant fact address is needed. */
extern struct factRecord DummyFact;
extern struct entityTypeRecord FactEntityRecord;

/* Set while an assert or retract (or instance matching) drives the networks. */
extern short PatternMatchingInProgress;
/* One counter for the time tags of facts and instances. */
extern int32_t EntityTimeTagCounter;

/* Records. */
struct factRecord *NewFactRecord(int n);
void FreeFactRecord(struct factRecord *fact);
struct factRecord *NewTemplateFact(struct deftemplate *deftemplate);
int FetchFactSlot(struct factRecord *fact, const char *slotName, DATA_OBJECT *value);
int StoreFactSlot(struct factRecord *fact, const char *slotName, DATA_OBJECT *value);
int FillFactSlotDefaults(struct factRecord *fact);

/* Assert and retract. */
struct factRecord *AssertFactRecord(struct factRecord *fact);
int RetractFactRecord(struct factRecord *fact);
void RetractEveryFact(void);
struct factRecord *AssertFromString(const char *text);

/* Enumeration and look-up. */
struct factRecord *NextFact(struct factRecord *fact);
struct factRecord *NextFactInScope(struct factRecord *fact);
struct factRecord *FactWithIndex(int32_t index);
int32_t FactIndexOf(struct factRecord *fact);
int32_t NumberOfFacts(void);
int FactListChanged(void);
void SetFactListChanged(int flag);
void SetNextFactIndex(int32_t index);

/* Duplicates and hashing. */
int FactHashValue(struct factRecord *fact);
int CheckFactDuplication(struct factRecord *fact);
struct factRecord *FindDuplicateFact(struct factRecord *fact, int bucket);
void AddFactToHashTable(struct factRecord *fact, int bucket);
int RemoveFactFromHashTable(struct factRecord *fact);
int FactDuplicationAllowed(void);
int SetFactDuplicationAllowed(int flag);

/* The entity operations of facts. */
void DecrementFactBusyCount(void *fact);
void IncrementFactBusyCount(void *fact);
void ReleaseFactBasis(void *fact);
void RetainFactBasis(void *fact);
void RematchFact(void *fact);

/* Printing. */
void WriteFactShortForm(const char *logicalName, void *fact);
void WriteFactLongForm(const char *logicalName, void *fact);
void WriteFact(const char *logicalName, struct factRecord *fact);
void PrintFactWithIndex(const char *logicalName, struct factRecord *fact);
void FactPPForm(char *buffer, size_t size, struct factRecord *fact);

/* Fact commands hold back a clear while they evaluate values that may run
   any code: a clear would free the templates, modules and facts they are
   working with. The "facts" clear-ready function refuses while one is held. */
void HoldClearForFacts(void);
void ReleaseClearForFacts(void);

/* Set-up and the functions of the reset, clear-ready and clean-up lists. */
int FactsWatched(void);
void SetupFactManager(void);
void SetupFactHashTable(void);
void ResetFacts(void);
int ClearReadyFacts(void);
void FreeGarbageFacts(void);

#ifdef __cplusplus
}
#endif

#endif
