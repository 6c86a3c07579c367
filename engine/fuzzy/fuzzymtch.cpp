// fuzzymtch.cpp: fuzzy conclusions: a fuzzy fact asserted by a rule with
// fuzzy patterns is cut at the rule's match degree, the smallest
// possibility of its facts against their patterns; a second fact of a
// fuzzy template is merged into the template's one fact by the union of the
// two sets.
#include "fuzzymtch.h"

#include "agenda.h"
#include "analysis.h"
#include "certainty.h"
#include "constrct.h"
#include "engine.h"
#include "evaluatn.h"
#include "factmngr.h"
#include "fuzzyutl.h"
#include "fuzzyval.h"
#include "match.h"
#include "router.h"
#include "ruledef.h"
#include "symbol.h"
#include "tmpltdef.h"

const struct fuzzy_value *FactFuzzySet(const struct factRecord *fact)
{
    if (fact->deftemplate->fuzzyLv == nullptr || fact->fields->fieldCount < 1) return nullptr;
    const struct fieldEntry &field = fact->fields->fields[0];
    if (field.type != FUZZY_VALUE || field.value == nullptr) return nullptr;
    return static_cast<FUZZY_VALUE_HN *>(field.value)->contents;
}

void ComputeRuleMatchDegree(void)
{
    struct defrule *rule = ExecutingRule;
    if (rule == nullptr) return;
    double degree = 1.0;
    struct partialMatchRecord *basis = (CurrentActivation != nullptr) ? CurrentActivation->basis : nullptr;
    if (basis != nullptr && rule->lhsKind == FUZZY_LHS) {
        for (int32_t i = 0; i < rule->fuzzyPatternCount; i++) {
            FUZZY_VALUE_HN *pattern = rule->fuzzyPatternValues[i];
            struct factRecord *fact = BoundFact(basis, (unsigned int)i);
            if (pattern == nullptr || fact == nullptr) continue;
            const struct fuzzy_value *set = FactFuzzySet(fact);
            if (set == nullptr) continue;
            const struct fuzzy_value *wanted = pattern->contents;
            double possibility = PossibilityOfPointLists(set->x, set->y, set->n, wanted->x, wanted->y, wanted->n);
            if (possibility < degree) degree = possibility;
        }
    }
    rule->matchDegree = degree;
}

// The fact is not filed yet, so its fields are not counted: the set it held
// needs no release, and the cut one is counted when the fact is filed. A
// reset started by the rule's actions asserts its deffacts' sets whole.
void ClipFuzzyConclusion(struct factRecord *fact)
{
    struct defrule *rule = ExecutingRule;
    if (rule == nullptr || !rule->executing || rule->lhsKind != FUZZY_LHS || ResetInProgress) return;
    if (rule->matchDegree == -1.0) ComputeRuleMatchDegree();
    double degree = rule->matchDegree;
    const struct fuzzy_value *set = FactFuzzySet(fact);
    if (degree == 1.0 || set == nullptr) return;
    struct fuzzy_value *cut = ClipFuzzyValue(set, degree);
    cut->name = InternSymbol("???");
    fact->fields->fields[0].value = InternFuzzyValue(cut);
    ReleaseFuzzyValue(cut);
}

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
