// fuzzymtch.cpp: fuzzy conclusions: a fact asserted outside a rule's
// actions is not cut; a second fact of a fuzzy template is merged into the
// template's one fact by the union of the two sets.
#include "fuzzymtch.h"

#include "evaluatn.h"
#include "factmngr.h"
#include "fuzzyutl.h"
#include "fuzzyval.h"
#include "router.h"
#include "symbol.h"
#include "tmpltdef.h"

void ClipFuzzyConclusion(struct factRecord *) {}

void CombineFuzzyFactValues(struct factRecord *newFact, struct factRecord *existingFact)
{
    auto *added = static_cast<FUZZY_VALUE_HN *>(newFact->fields->fields[0].value);
    auto *held = static_cast<FUZZY_VALUE_HN *>(existingFact->fields->fields[0].value);
    if (added == held) return;
    struct fuzzy_value *joined = funion(added->contents, held->contents);
    joined->name = InternSymbol("???");
    FUZZY_VALUE_HN *atom = InternFuzzyValue(joined);
    ReleaseFuzzyValue(joined);
    // The new atom is counted first: it may be the one the fact holds.
    IncrementFuzzyValueCount(atom);
    DecrementFuzzyValueCount(held);
    existingFact->fields->fields[0].value = atom;
    if (existingFact->deftemplate->watch) {
        WriteToLogicalName(LN_WTRACE, "~~~ ");
        PrintFactWithIndex(LN_WTRACE, existingFact);
        WriteToLogicalName(LN_WTRACE, "\n");
    }
}
