// fuzzylv.cpp: linguistic variables of fuzzy templates: their records,
// installing and removing them, and the lookups of terms and modifiers.
#include "fuzzylv.h"

#include "evaluatn.h"
#include "fuzzyval.h"
#include "memalloc.h"
#include "prntutil.h"

double UniverseTolerance(const struct universe *universe)
{
    double width = universe->to - universe->from;
    return (width >= 1.0) ? 1e-6 : width * 1e-6;
}

// The deffunction of a modifier is counted through the handler record of
// deffunction calls, which owns its busy count.
static void CountDeffunction(DEFFUNCTION *deffunction, bool up)
{
    if (deffunction == nullptr) return;
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(DEFFUNCTION_CALL);
    if (record == nullptr) return;
    if (up && (record->incrementBusyCount != nullptr)) record->incrementBusyCount(deffunction);
    if (!up && (record->decrementBusyCount != nullptr)) record->decrementBusyCount(deffunction);
}

void InstallFuzzyLv(struct fuzzyLv *lv)
{
    if (lv == nullptr) return;
    if (lv->universe->units != nullptr) lv->universe->units->count++;
    for (struct primary_term *term = lv->primaryTerms; term != nullptr; term = term->next) {
        IncrementFuzzyValueCount(term->fuzzyValue);
    }
    for (struct modifier *modifier = lv->modifiers; modifier != nullptr; modifier = modifier->next) {
        modifier->name->count++;
        CountDeffunction(modifier->deffunction, true);
    }
}

void RemoveFuzzyLv(struct fuzzyLv *lv)
{
    if (lv == nullptr) return;
    if (lv->universe->units != nullptr) DropSymbolReference(lv->universe->units);
    ReleaseUniverse(lv->universe);
    for (struct primary_term *term = lv->primaryTerms; term != nullptr;) {
        struct primary_term *next = term->next;
        DecrementFuzzyValueCount(term->fuzzyValue);
        FreePoolRecord(primary_term, term);
        term = next;
    }
    for (struct modifier *modifier = lv->modifiers; modifier != nullptr;) {
        struct modifier *next = modifier->next;
        DropSymbolReference(modifier->name);
        CountDeffunction(modifier->deffunction, false);
        FreePoolRecord(modifier, modifier);
        modifier = next;
    }
    FreePoolRecord(fuzzyLv, lv);
}

void ReleaseUniverse(struct universe *universe)
{
    if (universe != nullptr) FreePoolRecord(universe, universe);
}

void ReleasePrimaryTermList(struct primary_term *terms)
{
    while (terms != nullptr) {
        struct primary_term *next = terms->next;
        FreePoolRecord(primary_term, terms);
        terms = next;
    }
}

void ReleaseModifierList(struct modifier *modifiers)
{
    while (modifiers != nullptr) {
        struct modifier *next = modifiers->next;
        FreePoolRecord(modifier, modifiers);
        modifiers = next;
    }
}

struct primary_term *FindPrimaryTerm(struct fuzzyLv *lv, SYMBOL_HN *name)
{
    for (struct primary_term *term = lv->primaryTerms; term != nullptr; term = term->next) {
        if (term->fuzzyValue->contents->name == name) return term;
    }
    return nullptr;
}

struct modifier *FindModifier(struct fuzzyLv *lv, SYMBOL_HN *name)
{
    for (struct modifier *modifier = lv->modifiers; modifier != nullptr; modifier = modifier->next) {
        if (modifier->name == name) return modifier;
    }
    return nullptr;
}

// Until the body's syntax is read, a fuzzy template is refused with a syntax
// error, so no template holds a variable yet.
struct fuzzyLv *ParseFuzzyDeftemplate(const char *, struct scanToken *, int *error)
{
    ReportSyntaxError("deftemplate");
    *error = 1;
    return nullptr;
}
