// factmngr.cpp: the fact manager: fact records, the fact list in assertion
// order, the 1013-bucket fact hash table with its private content index,
// assert and retract with their network drives, garbage facts, printing,
// and the fact manager's set-up.
#include "factmngr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "certainty.h"
#include "commline.h"
#include "constrct.h"
#include "default.h"
#include "engine.h"
#include "factbld.h"
#include "factcom.h"
#include "factmch.h"
#include "factrhs.h"
#include "fuzzymtch.h"
#include "fuzzyval.h"
#include "lgcldpnd.h"
#include "memalloc.h"
#include "moduldef.h"
#include "objrtmch.h"
#include "prntutil.h"
#include "retract.h"
#include "router.h"
#include "symbol.h"
#include "tmpltdef.h"
#include "tmpltfun.h"
#include "utility.h"
#include "watch.h"

// Keeps the asserted facts and carries each one through its life. AssertFactRecord fills empty
// fields, merges duplicates, enters the fact in the hash table and the list, and drives it through
// its template's network; RetractFactRecord undoes this and moves the fact to a garbage list, from
// which FreeGarbageFacts frees it once nothing holds it. The flag here is shared with the matcher:
// while it is set, asserting and retracting are refused. Hash entries, the array by index and the
// fact list describe the same facts, so they have to change together and in the order used here.
short PatternMatchingInProgress = 0;
int32_t EntityTimeTagCounter = 0;

namespace {

struct factRecord *FirstFact = nullptr;
struct factRecord *LastFact = nullptr;
// Chained through the same next field as the fact list, which is why a retracted fact can no
// longer be used to step through the live facts.
struct factRecord *GarbageFacts = nullptr;
int32_t NextFactIndex = 0;
int32_t FactCount = 0;
short FactListChangedFlag = 0;
short FactDuplicationFlag = 0;
short FactsWatchFlag = 0;
// Starts at -1 so that a first module change count of 0 or more differs from it and the scope is
// worked out on the first walk.
int64_t ScopeChangeCount = -1;
// A count and not a flag, since evaluating one default may lead to evaluating another.
int32_t ClearHolds = 0;

struct factHashEntry **FactHashTable = nullptr;

// The private content index: chains of hash entries by a 64-bit hash of
// template and fields, each chain newest first like the buckets, so the
// first equal fact it yields is the one the bucket walk would find.
struct factHashEntry **IndexChains = nullptr;
size_t IndexCapacity = 0; // a power of two, or 0 while there is no index
// Compared with the capacity to decide when the chains must grow, which keeps their average length
// at one or less.
size_t IndexedEntries = 0;

// Beside the fact list, which a look-up by index walks, the asserted facts
// in list order with their indexes, so that the look-up can bisect. Indexes
// rise along the list unless the next index is set back (or wraps) while
// facts remain; the array is then given up until the list is empty again,
// and the look-up walks the list. Retracted facts leave an empty entry,
// swept out once they are half of the array.
struct IndexedFact {
    int32_t index;
    struct factRecord *fact;
};
std::vector<IndexedFact> FactsByIndex;
size_t EmptyIndexEntries = 0;
bool FactsByIndexValid = true;

// Bisects, so the indexes must rise strictly. The entry found may be an emptied one with a null
// fact, and the pointer holds only until the array next changes.
IndexedFact *IndexEntryFor(int32_t index)
{
    auto entry = std::lower_bound(FactsByIndex.begin(), FactsByIndex.end(), index,
                                  [](const IndexedFact &each, int32_t wanted) { return each.index < wanted; });
    if ((entry == FactsByIndex.end()) || (entry->index != index)) return nullptr;
    return &*entry;
}

void IndexAssertedFact(struct factRecord *fact)
{
    if (!FactsByIndexValid) return;
    // If the last entry is 9 and the next fact gets index 5, the order is broken and the array is
    // dropped. An emptied last entry still counts here, because its index stays in the array.
    if (!FactsByIndex.empty() && (FactsByIndex.back().index >= fact->factIndex)) {
        FactsByIndexValid = false;
        FactsByIndex.clear();
        EmptyIndexEntries = 0;
        return;
    }
    FactsByIndex.push_back({fact->factIndex, fact});
}

// Called once the fact is out of the list.
void UnindexRetractedFact(struct factRecord *fact)
{
    // An empty fact list is the one point where the array can be trusted to rise again, whatever
    // happened to the next index before.
    if (FirstFact == nullptr) {
        FactsByIndex.clear();
        EmptyIndexEntries = 0;
        FactsByIndexValid = true;
        return;
    }
    if (!FactsByIndexValid) return;
    IndexedFact *entry = IndexEntryFor(fact->factIndex);
    if ((entry == nullptr) || (entry->fact != fact)) return;
    entry->fact = nullptr;
    // With ten entries the sweep comes at the sixth empty one. Waiting for that many spreads the
    // cost of moving the rest over the retractions before it.
    if (++EmptyIndexEntries > FactsByIndex.size() / 2) {
        std::erase_if(FactsByIndex, [](const IndexedFact &each) { return each.fact == nullptr; });
        EmptyIndexEntries = 0;
    }
}

int ReleaseOfRetracted(void *fact) { return RetractFactRecord(static_cast<struct factRecord *>(fact)); }

void *NextEntity(void *fact) { return NextFact(static_cast<struct factRecord *>(fact)); }

struct multifieldBlock DummyFactFields = {1, 0, 0, nullptr};

// The record and its block of fields are one piece of memory, so allocating and freeing must both
// use this size with the same field count.
size_t FactStorageSize(int32_t fieldCount)
{
    return sizeof(struct factRecord) + MultifieldStorageSize(fieldCount);
}

// Added to the running estimate at retraction and taken off again when the fact is freed, so it
// must give the same figure both times; it rests on the field count alone. Three fields give 60 +
// 18 = 78.
uint32_t GarbageCharge(const struct factRecord *fact)
{
    int32_t count = fact->fields->fieldCount;
    return 60 + 6 * (uint32_t)((count > 0) ? count : 0);
}

bool IsImplied(const struct factRecord *fact) { return fact->deftemplate->implied; }

bool IsFuzzy(const struct factRecord *fact) { return fact->deftemplate->fuzzyLv != nullptr; }

// Valid only for facts of fuzzy templates, whose fuzzy value sits in field 0.
FUZZY_VALUE_HN *FuzzyAtomOf(const struct factRecord *fact)
{
    return static_cast<FUZZY_VALUE_HN *>(fact->fields->fields[0].value);
}

// The fuzzy fact whose set the last duplicate check changed by union, to be
// matched again once the new fact has gone.
struct factRecord *ChangedFuzzyFact = nullptr;

// The fact's set was changed in place: the matches made from its old set
// go, and it is driven through its template's network with the new one,
// keeping its index and time tag, so patterns the old set missed see it.
void RematchChangedFuzzyFact(struct factRecord *fact)
{
    // Tests run by the drive must not assert or retract, so the flag covers both the removal of
    // the old matches and the new drive. The match list is emptied in between, as the drive adds
    // its new links to the front of it.
    PatternMatchingInProgress = 1;
    RetractEntityMatches(fact->patternMatches);
    fact->patternMatches = nullptr;
    DriveFactThroughNetwork(fact, fact->deftemplate->patternNetwork, 0, nullptr, nullptr);
    PatternMatchingInProgress = 0;
    if (ExecutingRule == nullptr) FlushGarbageMatches();
    PurgeUnsupportedEntities();
}

// Shifts and multiplications by odd numbers can each be undone, so two different inputs never give
// the same output. The mixing matters because only the low bits of the hash choose a chain.
uint64_t Mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// Fields are equal when their types and atoms are (nested multifields field
// by field), so hashing types and atom addresses keeps equal facts together.
uint64_t HashFieldContents(uint64_t h, const struct multifieldBlock *block)
{
    // Starting with the count keeps the boundaries of nested multifields in the hash, and feeding
    // each field into the running value makes the order of the fields count.
    h = Mix(h ^ (uint64_t)(uint32_t)block->fieldCount);
    for (int32_t i = 0; i < block->fieldCount; i++) {
        const struct fieldEntry &field = block->fields[i];
        h = Mix(h ^ field.type);
        if (field.type == MULTIFIELD) h = HashFieldContents(h, (const struct multifieldBlock *)field.value);
        else h = Mix(h ^ (uint64_t)(uintptr_t)field.value);
    }
    return h;
}

// All facts of a fuzzy template are duplicates of one another.
uint64_t ContentHash(const struct factRecord *fact)
{
    // Leaving the set of a fuzzy fact out of the hash also means the set can be changed in place
    // without moving the fact to another chain.
    uint64_t h = Mix((uint64_t)(uintptr_t)fact->deftemplate);
    return IsFuzzy(fact) ? h : HashFieldContents(h, fact->fields);
}

// Must agree with ContentHash: facts that are equal here have to hash alike, or a duplicate would
// be looked for in the wrong chain.
bool SameContent(const struct factRecord *first, const struct factRecord *second)
{
    if (first->deftemplate != second->deftemplate) return false;
    return IsFuzzy(first) || MultifieldsIdentical(first->fields, second->fields);
}

void LinkIntoIndex(struct factHashEntry *entry)
{
    // The capacity is a power of two, so the mask keeps the low bits: ten of them for 1024 chains.
    // The content hash must be set and the index must exist before this is called.
    struct factHashEntry **chain = &IndexChains[entry->contentHash & (IndexCapacity - 1)];
    entry->indexPrevious = nullptr;
    entry->indexNext = *chain;
    if (*chain != nullptr) (*chain)->indexPrevious = entry;
    *chain = entry;
}

// Rebuilt from the fact list, oldest first, so each chain stays newest first.
void GrowIndex()
{
    // The capacity goes 0, 1024, 2048 and so on, which keeps it a power of two.
    size_t capacity = (IndexCapacity == 0) ? 1024 : 2 * IndexCapacity;
    auto **chains = (struct factHashEntry **)AllocateHugeMemory(capacity * sizeof(struct factHashEntry *));
    std::memset((void *)chains, 0, capacity * sizeof(struct factHashEntry *));
    // The old array can go before relinking because it held only the heads of chains; the entries
    // live elsewhere and have their links overwritten below.
    if (IndexChains != nullptr) FreeHugeMemory(IndexChains, IndexCapacity * sizeof(struct factHashEntry *));
    IndexChains = chains;
    IndexCapacity = capacity;
    for (struct factRecord *fact = FirstFact; fact != nullptr; fact = fact->next) {
        if (fact->hashEntry != nullptr) LinkIntoIndex(fact->hashEntry);
    }
}

// Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536.
int16_t WrapShort(int32_t value) { return (int16_t)(uint16_t)(uint32_t)value; }

int16_t HashFactFields(const struct multifieldBlock *block)
{
    uint16_t sum = 0;
    for (int32_t i = 0; i < block->fieldCount; i++) {
        const struct fieldEntry &field = block->fields[i];
        // The factor depends on the position, so that order counts: the integers 1 2 give 29 + 60
        // = 89, while 2 1 give 58 + 30 = 88.
        uint16_t factor = (uint16_t)(i + 29);
        uint16_t term = 0;
        switch (field.type) {
        case FLOAT: {
            double number = ValueToDouble(field.value);
            uint64_t bits;
            std::memcpy(&bits, &number, sizeof(bits));
            // Only the low 16 bits of the number are used, and for simple values such as 1.0 and
            // 2.0 they are 0. Such facts may share a bucket, which does no harm as duplicates are
            // found through the content index.
            term = (uint16_t)(factor * (uint16_t)(bits & 0xFFFFu));
            break;
        }
        case INTEGER:
            term = (uint16_t)(factor * (uint16_t)((uint32_t)ValueToLong(field.value) & 0xFFFFu));
            break;
        case SYMBOL:
        case STRING:
        case INSTANCE_NAME:
            term = (uint16_t)(factor * (uint16_t)SymbolTextHash(ValueToString(field.value), SYMBOL_HASH_SIZE));
            break;
        case MULTIFIELD:
            term = (uint16_t)HashFactFields((const struct multifieldBlock *)field.value);
            break;
        case EXTERNAL_ADDRESS:
        case FACT_ADDRESS:
        case INSTANCE_ADDRESS:
            term = (uint16_t)(factor * (uint16_t)((uintptr_t)field.value & 0xFFFFu));
            break;
        default:
            break;
        }
        sum = (uint16_t)(sum + term);
    }
    return (int16_t)sum;
}

// The fact's own busy count stands for its place in the list and keeps it from being freed until
// ReleaseFactValues takes it back. The two must be called in pairs.
void RetainFactValues(struct factRecord *fact)
{
    FactCount++;
    fact->deftemplate->busyCount++;
    for (int32_t i = 0; i < fact->fields->fieldCount; i++)
        RetainAtom(fact->fields->fields[i].type, fact->fields->fields[i].value);
    fact->header.busyCount++;
}

void ReleaseFactValues(struct factRecord *fact)
{
    FactCount--;
    fact->deftemplate->busyCount--;
    for (int32_t i = 0; i < fact->fields->fieldCount; i++)
        ReleaseAtom(fact->fields->fields[i].type, fact->fields->fields[i].value);
    fact->header.busyCount--;
}

static void LowerFieldDepth(int type, void *value)
{
    if (type != FUZZY_VALUE) {
        PropagateAtomDepth(type, value);
        return;
    }
    auto *atom = static_cast<FUZZY_VALUE_HN *>(value);
    // The depth is only ever lowered, so a value already kept for an outer evaluation is not given
    // up sooner.
    if (atom->depth > EvaluationDepth) atom->depth = EvaluationDepth;
    if (atom->contents->name != nullptr) PropagateAtomDepth(SYMBOL, atom->contents->name);
}

// A retracted fact that something still holds (the basis of a firing rule, a
// variable) keeps its fields readable: the values it has just released are
// handed to the outermost firing, or else to the current evaluation, so that
// no clean-up before that ends frees them.
static void KeepReleasedValuesReadable(struct factRecord *fact)
{
    // The evaluation depth is changed just for this loop, because the calls below read it to
    // decide how long a value is kept. With the outermost firing at depth 2 and a retraction at
    // depth 5, the values get depth 2.
    int32_t saved = EvaluationDepth;
    if ((OutermostFiringDepth >= 0) && (OutermostFiringDepth < EvaluationDepth))
        EvaluationDepth = OutermostFiringDepth;
    for (int32_t i = 0; i < fact->fields->fieldCount; i++) {
        const struct fieldEntry &field = fact->fields->fields[i];
        if (field.type != MULTIFIELD) {
            LowerFieldDepth(field.type, field.value);
            continue;
        }
        auto *block = static_cast<struct multifieldBlock *>(field.value);
        for (int32_t j = 0; j < block->fieldCount; j++)
            LowerFieldDepth(block->fields[j].type, block->fields[j].value);
    }
    EvaluationDepth = saved;
}

void TraceFact(const char *lead, struct factRecord *fact)
{
    WriteToLogicalName(LN_WTRACE, lead);
    PrintFactWithIndex(LN_WTRACE, fact);
    WriteToLogicalName(LN_WTRACE, "\n");
}

// Periodic clean-up waits until no evaluation is under way, since it could free values that an
// outer evaluation still uses.
bool CleanupAllowedHere() { return (EvaluationDepth == 0) && !EvaluatingTopLevelCommand; }

// A copy of a value for a fact's field: multifields are copied into a block
// the fact owns.
void StoreFieldValue(struct fieldEntry *field, DATA_OBJECT *value)
{
    field->type = value->type;
    field->value = (value->type == MULTIFIELD) ? MultifieldFromValue(value) : value->value;
}

void FreeFieldBlock(struct fieldEntry *field)
{
    if (field->type == MULTIFIELD) FreeMultifield((struct multifieldBlock *)field->value);
}

} // namespace

struct entityTypeRecord FactEntityRecord = {
    {
        FACT_ADDRESS | SELF_EVALUATING_FLAG,
        WriteFactShortForm,
        WriteFactLongForm,
        ReleaseOfRetracted,
        nullptr,
        NextEntity,
        DecrementFactBusyCount,
        IncrementFactBusyCount,
        {nullptr, nullptr, nullptr, nullptr},
    },
    ReleaseFactBasis,
    RetainFactBasis,
    RematchFact,
};

// Stands in where a fact address is needed but there is no fact; WriteFactLongForm knows it by its
// address and prints it specially.
struct factRecord DummyFact = {
    {&FactEntityRecord, nullptr, 0, 0}, nullptr, nullptr, -1, 0, 1, 1.0, nullptr, nullptr,
    &DummyFactFields, nullptr,
};

// Leaves the types and values of the fields unset. The caller must fill them before the record can
// be freed, since FreeFactRecord looks at each type to find multifields.
struct factRecord *NewFactRecord(int n)
{
    auto *fact = (struct factRecord *)GetPoolBlockLong(FactStorageSize(n));
    fact->header.typeRecord = &FactEntityRecord;
    fact->header.dependents = nullptr;
    fact->header.busyCount = 0;
    fact->header.timeTag = 0;
    fact->deftemplate = nullptr;
    fact->patternMatches = nullptr;
    fact->factIndex = 0;
    fact->depth = EvaluationDepth;
    fact->garbage = 0;
    fact->certainty = 1.0;
    fact->previous = nullptr;
    fact->next = nullptr;
    // The block of fields lies directly behind the record in the same allocation and is never
    // freed by itself.
    fact->fields = (struct multifieldBlock *)(fact + 1);
    fact->fields->busyCount = 0;
    fact->fields->depth = EvaluationDepth;
    fact->fields->fieldCount = n;
    fact->fields->next = nullptr;
    fact->hashEntry = nullptr;
    return fact;
}

// Frees the multifields the fact owns but gives up no atom, so it suits only facts whose values
// were never retained or have already been released.
void FreeFactRecord(struct factRecord *fact)
{
    int32_t count = fact->fields->fieldCount;
    for (int32_t i = 0; i < count; i++) FreeFieldBlock(&fact->fields->fields[i]);
    ReturnPoolBlockLong(fact, FactStorageSize(count));
}

struct factRecord *NewTemplateFact(struct deftemplate *deftemplate)
{
    if (deftemplate == nullptr) return nullptr;
    struct factRecord *fact;
    if (deftemplate->implied) {
        fact = NewFactRecord(1);
        fact->fields->fields[0].type = MULTIFIELD;
        fact->fields->fields[0].value = NewMultifield(0);
    } else {
        fact = NewFactRecord((int)deftemplate->numberOfSlots);
        for (int32_t i = 0; i < fact->fields->fieldCount; i++) {
            // RVOID marks a slot as not yet given. FillFactSlotDefaults fills the slots so marked,
            // and AssertFactRecord turns those that remain into the symbol nil.
            fact->fields->fields[i].type = RVOID;
            fact->fields->fields[i].value = nullptr;
        }
    }
    fact->deftemplate = deftemplate;
    return fact;
}

int FetchFactSlot(struct factRecord *fact, const char *slotName, DATA_OBJECT *value)
{
    struct deftemplate *deftemplate = fact->deftemplate;
    int position = 0;
    // Facts of implied and fuzzy templates have a single unnamed field, so a slot name is refused
    // and position 0 is used.
    if (deftemplate->implied || (deftemplate->fuzzyLv != nullptr)) {
        if (slotName != nullptr) return 0;
    } else {
        if (slotName == nullptr) return 0;
        if (FindTemplateSlot(deftemplate, InternSymbol(slotName), &position) == nullptr) return 0;
        // FindTemplateSlot counts positions from 1, the field array from 0.
        position--;
    }
    const struct fieldEntry &field = fact->fields->fields[position];
    if (field.type == RVOID) return 0;
    value->type = field.type;
    // The value is not copied: a multifield result shares the block the fact owns and must not be
    // freed or changed by the caller. An empty multifield gives the range 0 to -1.
    value->value = field.value;
    if (field.type == MULTIFIELD) {
        value->begin = 0;
        value->end = ((struct multifieldBlock *)field.value)->fieldCount - 1;
    }
    return 1;
}

int StoreFactSlot(struct factRecord *fact, const char *slotName, DATA_OBJECT *value)
{
    struct deftemplate *deftemplate = fact->deftemplate;
    int position = 0;
    if (deftemplate->implied) {
        if ((slotName != nullptr) || (value->type != MULTIFIELD)) return 0;
    } else if (deftemplate->fuzzyLv != nullptr) {
        if ((slotName != nullptr) || (value->type != FUZZY_VALUE)) return 0;
    } else {
        if (slotName == nullptr) return 0;
        struct templateSlot *slot = FindTemplateSlot(deftemplate, InternSymbol(slotName), &position);
        if (slot == nullptr) return 0;
        // A multislot takes only a multifield and a single slot only a single value; a mismatch
        // returns 0 with the fact unchanged.
        if (slot->multislot != (value->type == MULTIFIELD)) return 0;
        position--;
    }
    struct fieldEntry *field = &fact->fields->fields[position];
    // The old block goes before the new value is copied, so the value passed in must not refer to
    // the block this same field owns.
    FreeFieldBlock(field);
    StoreFieldValue(field, value);
    return 1;
}

// Fills only the slots still marked empty, so values given by the caller win over defaults. On 0
// the slots filled so far stay filled, and the caller still owns the fact.
int FillFactSlotDefaults(struct factRecord *fact)
{
    struct deftemplate *deftemplate = fact->deftemplate;
    if (deftemplate->implied || (deftemplate->fuzzyLv != nullptr)) return 1;
    int32_t i = 0;
    for (struct templateSlot *slot = deftemplate->slotList; slot != nullptr; slot = slot->next, i++) {
        struct fieldEntry *field = &fact->fields->fields[i];
        if (field->type != RVOID) continue;
        if (slot->noDefault) return 0;
        DATA_OBJECT value;
        // A fixed default of a single slot is already a constant and is taken over without
        // evaluation.
        if (slot->defaultPresent && !slot->multislot) {
            field->type = slot->defaultList->type;
            field->value = slot->defaultList->value;
            continue;
        }
        if (slot->defaultPresent || (slot->defaultDynamic && slot->multislot)) {
            FlagEvaluationError(0);
            // Evaluating a default can run user functions, and a clear started there would remove
            // the template being used. The hold makes ClearReadyFacts refuse until the evaluation
            // is over.
            HoldClearForFacts();
            EvaluateIntoMultifield(&value, slot->defaultList, 0);
            ReleaseClearForFacts();
            if (EvaluationErrorFlag) {
                FreeMultifield((struct multifieldBlock *)value.value);
                return 0;
            }
            // The evaluated multifield was made for this slot and is handed over as it is, unlike
            // the values stored further down, which StoreFieldValue copies.
            field->type = MULTIFIELD;
            field->value = value.value;
            continue;
        }
        if (slot->defaultDynamic) {
            FlagEvaluationError(0);
            HoldClearForFacts();
            int failed = ComputeExpressionValue(slot->defaultList, &value);
            ReleaseClearForFacts();
            if (failed) return 0;
        } else {
            DefaultFromConstraint(slot->constraints, &value, slot->multislot);
        }
        StoreFieldValue(field, &value);
    }
    return 1;
}

// Takes over the fact: on refusal, on a duplicate or when logical support cannot be attached the
// record is freed here and null is returned, so the caller must not touch it afterwards.
struct factRecord *AssertFactRecord(struct factRecord *fact)
{
    if (PatternMatchingInProgress) {
        FreeFactRecord(fact);
        WriteErrorHeader("FACTMNGR", 2, 1);
        WriteToLogicalName(LN_WERROR, "Facts may not be asserted during pattern-matching\n");
        return nullptr;
    }
    for (int32_t i = 0; i < fact->fields->fieldCount; i++) {
        if (fact->fields->fields[i].type == RVOID) {
            fact->fields->fields[i].type = SYMBOL;
            fact->fields->fields[i].value = InternSymbol("nil");
        }
    }
    // Clipping and scaling come before the duplicate check, because that check merges the new
    // fact's set and certainty into an existing fact.
    if (IsFuzzy(fact)) ClipFuzzyConclusion(fact);
    ScaleAssertedFactCertainty(fact);
    int bucket = CheckFactDuplication(fact);
    if (bucket == -1) return nullptr;
    if (!AttachLogicalSupport(fact, 0)) {
        FreeFactRecord(fact);
        return nullptr;
    }
    // Must come before the fact joins the list. If the content index grows now, it is rebuilt from
    // the list, and a fact already there would be linked twice.
    AddFactToHashTable(fact, bucket);

    fact->next = nullptr;
    fact->patternMatches = nullptr;
    fact->previous = LastFact;
    if (LastFact == nullptr) FirstFact = fact;
    else LastFact->next = fact;
    LastFact = fact;
    fact->factIndex = NextFactIndex;
    // The sum is made in unsigned arithmetic because overflow of a signed integer is undefined;
    // the index then wraps to negative values.
    NextFactIndex = (int32_t)((uint32_t)NextFactIndex + 1u);
    IndexAssertedFact(fact);
    fact->header.timeTag = EntityTimeTagCounter;
    EntityTimeTagCounter = (int32_t)((uint32_t)EntityTimeTagCounter + 1u);
    RetainFactValues(fact);

    if (fact->deftemplate->watch) TraceFact("==> ", fact);
    FactListChangedFlag = 1;
    CheckFactSlotConstraints(fact);
    // Drops an error raised while tracing or checking constraints, so that it does not make the
    // first pattern tests fail.
    FlagEvaluationError(0);

    // Set for the length of the drive only, so that a function called from a pattern test cannot
    // change the fact list under the walk.
    PatternMatchingInProgress = 1;
    DriveFactThroughNetwork(fact, fact->deftemplate->patternNetwork, 0, nullptr, nullptr);
    PatternMatchingInProgress = 0;
    // The follow-up work comes after the flag is cleared, since removing unsupported entities
    // retracts facts and would be refused during matching.
    MatchQueuedObjectChanges();
    PurgeUnsupportedEntities();
    if (ExecutingRule == nullptr) FlushGarbageMatches();
    if (CleanupAllowedHere()) PeriodicCleanup(1, 0);
    return fact;
}

int RetractFactRecord(struct factRecord *fact)
{
    if (PatternMatchingInProgress) {
        WriteErrorHeader("FACTMNGR", 1, 1);
        WriteToLogicalName(LN_WERROR, "Facts may not be retracted during pattern-matching\n");
        return 0;
    }
    // A null fact means every fact. The check for matching in progress comes first, so this too is
    // refused during a drive.
    if (fact == nullptr) {
        RetractEveryFact();
        return 1;
    }
    FlagEvaluationError(0);
    // A fact retracted earlier but not yet freed is left as it is, which makes a second retraction
    // harmless to the lists and counts.
    if (fact->garbage) return 0;
    if (fact->deftemplate->watch) TraceFact("<== ", fact);
    FactListChangedFlag = 1;
    DetachLogicalSupport(fact);
    RemoveFactFromHashTable(fact);

    if (fact == LastFact) LastFact = fact->previous;
    if (fact->previous == nullptr) {
        FirstFact = fact->next;
        if (FirstFact != nullptr) FirstFact->previous = nullptr;
    } else {
        fact->previous->next = fact->next;
        if (fact->next != nullptr) fact->next->previous = fact->previous;
    }
    // Done after unlinking, because an empty fact list is the sign for starting the array by index
    // afresh.
    UnindexRetractedFact(fact);
    fact->next = GarbageFacts;
    GarbageFacts = fact;
    ReleaseFactValues(fact);
    // The fact's own hold has just been dropped, so a count above 0 means somebody else still
    // refers to it and may yet read its fields.
    if (fact->header.busyCount > 0) KeepReleasedValuesReadable(fact);
    EphemeralItemCount += 1;
    EphemeralByteEstimate += GarbageCharge(fact);
    fact->garbage = 1;

    PatternMatchingInProgress = 1;
    // The matches are removed only after the fact has left the list and the hash table, so work
    // that follows from their removal no longer finds it there.
    RetractEntityMatches(fact->patternMatches);
    fact->patternMatches = nullptr;
    PatternMatchingInProgress = 0;
    MatchQueuedObjectChanges();
    if (ExecutingRule == nullptr) FlushGarbageMatches();
    PurgeUnsupportedEntities();
    if (CleanupAllowedHere()) PeriodicCleanup(1, 0);
    return 1;
}

void RetractEveryFact(void)
{
    // Begins again from the first fact each time, because one retraction can take other facts with
    // it through lost logical support. A refused retraction ends the loop, which would otherwise
    // never finish.
    while (FirstFact != nullptr) {
        if (RetractFactRecord(FirstFact) == 0) return;
    }
}

struct factRecord *AssertFromString(const char *text)
{
    struct factRecord *fact = ParseFactFromString(text);
    if (fact == nullptr) return nullptr;
    return AssertFactRecord(fact);
}

struct factRecord *NextFact(struct factRecord *fact)
{
    if (fact == nullptr) return FirstFact;
    // The next field of a retracted fact leads into the garbage list, so a walk standing on such a
    // fact ends here.
    if (fact->garbage) return nullptr;
    return fact->next;
}

struct factRecord *NextFactInScope(struct factRecord *fact)
{
    if (fact == nullptr) {
        // The scope is checked only when a walk begins; a module change in the middle of one takes
        // effect at the next start.
        int64_t count = (int64_t)ModuleChangeCount();
        if (count != ScopeChangeCount) {
            UpdateDeftemplateScope();
            ScopeChangeCount = count;
        }
    }
    for (fact = NextFact(fact); fact != nullptr; fact = NextFact(fact)) {
        if (fact->deftemplate->inScope) return fact;
    }
    return nullptr;
}

struct factRecord *FactWithIndex(int32_t index)
{
    if (FactsByIndexValid) {
        IndexedFact *entry = IndexEntryFor(index);
        // An index whose fact was retracted may still have an emptied entry, and then the null
        // stored in it is the answer.
        return (entry == nullptr) ? nullptr : entry->fact;
    }
    for (struct factRecord *fact = FirstFact; fact != nullptr; fact = fact->next) {
        if (fact->factIndex == index) return fact;
    }
    return nullptr;
}

int32_t FactIndexOf(struct factRecord *fact) { return fact->factIndex; }

int32_t NumberOfFacts(void) { return FactCount; }

int FactListChanged(void) { return FactListChangedFlag; }

void SetFactListChanged(int flag) { FactListChangedFlag = (short)flag; }

void SetNextFactIndex(int32_t index) { NextFactIndex = index; }

int FactHashValue(struct factRecord *fact)
{
    int32_t h = (int32_t)SymbolTextHash(DeftemplateName(fact->deftemplate), FACT_HASH_SIZE);
    if (IsFuzzy(fact)) return (int)h;
    // The sum is cut to 16 bits before the remainder is taken, so it can be negative. A name hash
    // of 500 and a field sum of 32500 make 33000, which wraps to -32536; the remainder by 1013 is
    // -120 and the bucket 120.
    int16_t sum = WrapShort(h + HashFactFields(fact->fields));
    return std::abs(sum % FACT_HASH_SIZE);
}

int CheckFactDuplication(struct factRecord *fact)
{
    int bucket = FactHashValue(fact);
    // Allowing duplicates skips the search for ordinary facts. Fuzzy facts are still looked up, as
    // a fuzzy template keeps one fact whose set gathers the assertions.
    if (!IsFuzzy(fact) && FactDuplicationFlag) return bucket;
    ChangedFuzzyFact = nullptr;
    struct factRecord *existing = FindDuplicateFact(fact, bucket);
    if (existing == nullptr) return bucket;
    // From here on only the existing fact remains; it takes over the logical support of the new
    // one, and -1 tells AssertFactRecord that the record it passed is gone.
    FreeFactRecord(fact);
    AttachLogicalSupport(existing, 1);
    if (ChangedFuzzyFact != nullptr) {
        ChangedFuzzyFact = nullptr;
        RematchChangedFuzzyFact(existing);
    }
    return -1;
}

// Has side effects when it finds a match: the existing fact takes in the new one's certainty and,
// for fuzzy templates, its set. The bucket is not used, as the content index answers the search.
struct factRecord *FindDuplicateFact(struct factRecord *fact, int)
{
    if (IndexCapacity == 0) return nullptr;
    uint64_t hash = ContentHash(fact);
    struct factHashEntry *entry = IndexChains[hash & (IndexCapacity - 1)];
    for (; entry != nullptr; entry = entry->indexNext) {
        // The full hash is compared first because facts with different hashes can share a chain,
        // and that check is much cheaper than comparing fields.
        if ((entry->contentHash == hash) && SameContent(entry->fact, fact)) break;
    }
    if (entry == nullptr) return nullptr;
    struct factRecord *existing = entry->fact;
    if (IsFuzzy(fact)) {
        // The old atom is held while the sets are compared: the union lets
        // go of it.
        FUZZY_VALUE_HN *before = FuzzyAtomOf(existing);
        IncrementFuzzyValueCount(before);
        CombineFuzzyFactValues(fact, existing);
        // A set whose membership the union left as it was is not matched
        // again, though a flat set's one point may have moved: a rule that
        // concludes into its own template would otherwise fire for ever.
        if (!SameFuzzyMembership(before->contents, FuzzyAtomOf(existing)->contents)) ChangedFuzzyFact = existing;
        DecrementFuzzyValueCount(before);
    }
    MergeDuplicateFactCertainty(fact, existing);
    return existing;
}

// Puts the entry at the head of both its bucket and its content chain, so the newest fact is met
// first. The bucket must be the one FactHashValue gave for this fact.
void AddFactToHashTable(struct factRecord *fact, int bucket)
{
    struct factHashEntry *entry = NewPoolRecord(factHashEntry);
    entry->fact = fact;
    entry->bucket = bucket;
    entry->previous = nullptr;
    entry->next = FactHashTable[bucket];
    if (entry->next != nullptr) entry->next->previous = entry;
    FactHashTable[bucket] = entry;
    entry->contentHash = ContentHash(fact);
    fact->hashEntry = entry;
    // The first entry makes 1 > 0 and creates 1024 chains; entry 1025 doubles them.
    IndexedEntries++;
    // The index is grown from the fact list, which does not hold the new
    // fact yet: link the new entry after growing.
    if (IndexedEntries > IndexCapacity) GrowIndex();
    LinkIntoIndex(entry);
}

// The entry holds its bucket and content hash from the time it was added, so its chains are found
// without hashing the fields again. Entries at the head of a chain have no predecessor, and the
// head itself must be moved on.
int RemoveFactFromHashTable(struct factRecord *fact)
{
    struct factHashEntry *entry = fact->hashEntry;
    if (entry == nullptr) return 0;
    if (entry->previous == nullptr) FactHashTable[entry->bucket] = entry->next;
    else entry->previous->next = entry->next;
    if (entry->next != nullptr) entry->next->previous = entry->previous;
    if (entry->indexPrevious == nullptr) IndexChains[entry->contentHash & (IndexCapacity - 1)] = entry->indexNext;
    else entry->indexPrevious->indexNext = entry->indexNext;
    if (entry->indexNext != nullptr) entry->indexNext->indexPrevious = entry->indexPrevious;
    IndexedEntries--;
    fact->hashEntry = nullptr;
    FreePoolRecord(factHashEntry, entry);
    return 1;
}

int FactDuplicationAllowed(void) { return FactDuplicationFlag; }

// Returns the former setting so that a caller can put it back.
int SetFactDuplicationAllowed(int flag)
{
    int previous = FactDuplicationFlag;
    FactDuplicationFlag = (short)flag;
    return previous;
}

void DecrementFactBusyCount(void *fact) { static_cast<struct factRecord *>(fact)->header.busyCount--; }

void IncrementFactBusyCount(void *fact) { static_cast<struct factRecord *>(fact)->header.busyCount++; }

void ReleaseFactBasis(void *fact) { static_cast<struct factRecord *>(fact)->header.busyCount--; }

void RetainFactBasis(void *fact) { static_cast<struct factRecord *>(fact)->header.busyCount++; }

// Only adds matches: removing old ones and setting the matching flag are left to the caller.
void RematchFact(void *entity)
{
    auto *fact = static_cast<struct factRecord *>(entity);
    DriveFactThroughNetwork(fact, fact->deftemplate->patternNetwork, 0, nullptr, nullptr);
}

void WriteFactShortForm(const char *logicalName, void *fact)
{
    char text[32];
    std::snprintf(text, sizeof(text), "f-%ld", (long)static_cast<struct factRecord *>(fact)->factIndex);
    WriteToLogicalName(logicalName, text);
}

void WriteFactLongForm(const char *logicalName, void *entity)
{
    char text[40];
    if (entity == &DummyFact) std::snprintf(text, sizeof(text), "<Dummy Fact>");
    else std::snprintf(text, sizeof(text), "<Fact-%ld>", (long)static_cast<struct factRecord *>(entity)->factIndex);
    if (QuoteAddressesOnPrint) WriteToLogicalName(logicalName, "\"");
    WriteToLogicalName(logicalName, text);
    if (QuoteAddressesOnPrint) WriteToLogicalName(logicalName, "\"");
}

void WriteFact(const char *logicalName, struct factRecord *fact)
{
    if (!IsImplied(fact)) {
        PrintTemplateFact(logicalName, fact);
        return;
    }
    WriteToLogicalName(logicalName, "(");
    WriteToLogicalName(logicalName, DeftemplateName(fact->deftemplate));
    auto *values = (struct multifieldBlock *)fact->fields->fields[0].value;
    if (values->fieldCount > 0) {
        WriteToLogicalName(logicalName, " ");
        WriteMultifield(logicalName, values, 0, values->fieldCount - 1, 0);
    }
    WriteToLogicalName(logicalName, ")");
    PrintCertaintyFactor(logicalName, fact->certainty);
}

void PrintFactWithIndex(const char *logicalName, struct factRecord *fact)
{
    char text[32];
    // The index is padded on the right to five characters, so facts with shorter indexes line up:
    // f-12 is followed by four blanks.
    std::snprintf(text, sizeof(text), "f-%-5ld ", (long)fact->factIndex);
    WriteToLogicalName(logicalName, text);
    WriteFact(logicalName, fact);
}

void FactPPForm(char *buffer, size_t size, struct factRecord *fact)
{
    static const char *const Destination = "FactPPForm";
    // Output to this name is collected in the buffer until EndStringOutput closes it, so the
    // ordinary printing functions can be used unchanged and the two calls must stay paired.
    BeginStringOutput(Destination, buffer, (int32_t)size);
    PrintFactWithIndex(Destination, fact);
    EndStringOutput(Destination);
}

int FactsWatched(void) { return FactsWatchFlag; }

void SetupFactHashTable(void)
{
    FactHashTable =
        (struct factHashEntry **)GetPoolBlockLong(sizeof(struct factHashEntry *) * FACT_HASH_SIZE);
    if (FactHashTable == nullptr) {
        TerminateEngine(1);
        return;
    }
    for (int i = 0; i < FACT_HASH_SIZE; i++) FactHashTable[i] = nullptr;
}

// The indices start again from 0 only once every fact is gone: a reset or
// clear run from a pattern's test, while facts may not be retracted, leaves
// them in place with the indices they have, and the next fact must not take
// one of those.
void ResetFacts(void)
{
    RetractEveryFact();
    if (FirstFact == nullptr) NextFactIndex = 0;
}

// Each hold needs its release, on failure as well, or clearing would be refused from then on.
void HoldClearForFacts(void) { ClearHolds++; }

void ReleaseClearForFacts(void) { ClearHolds--; }

int ClearReadyFacts(void)
{
    if (ClearHolds > 0) return 0;
    // While a fact is being matched no fact can be retracted: refuse before
    // the functions asked earlier delete the instances.
    if (ClearReadinessOnlyAsked()) return !(PatternMatchingInProgress && (FirstFact != nullptr));
    // When only the question was asked the function has already returned; from here the facts
    // really go. A fact left over means a retraction was refused, and the next index is then kept
    // so that it is not given out twice.
    RetractEveryFact();
    if (FirstFact != nullptr) return 0;
    NextFactIndex = 0;
    return 1;
}

void FreeGarbageFacts(void)
{
    // Walks by the address of the link, so that removing a fact needs no separate case for the
    // head of the list.
    struct factRecord **link = &GarbageFacts;
    while (*link != nullptr) {
        struct factRecord *fact = *link;
        // A fact is freed only when nothing holds it and the evaluation it was made in has ended:
        // one made at depth 3 stays while the depth is 3 and goes once it is 2.
        if ((fact->header.busyCount == 0) && (fact->depth > EvaluationDepth)) {
            *link = fact->next;
            EphemeralItemCount -= 1;
            EphemeralByteEstimate -= GarbageCharge(fact);
            FreeFactRecord(fact);
        } else {
            link = &fact->next;
        }
    }
}

void SetupFactManager(void)
{
    // The bucket array comes first, since AddFactToHashTable uses it without checking that it
    // exists.
    SetupFactHashTable();
    RegisterResetFunction("facts", ResetFacts, 20);
    RegisterClearReadyFunction("facts", ClearReadyFacts, 0);
    RegisterCleanupFunction("facts", FreeGarbageFacts, 0);
    RegisterPrimitiveType(&FactEntityRecord.base, FACT_ADDRESS);
    SetupFactPatternNetwork();
    RegisterWatchItem("facts", 0, &FactsWatchFlag, 80, DeftemplateWatchAccess, DeftemplateWatchPrint);
    SetupFactCommands();
}
