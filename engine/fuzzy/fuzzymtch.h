/* fuzzymtch.h: fuzzy conclusions: the firing rule's match degree, the cut
   of an asserted fuzzy fact at that degree, and the union of a second fuzzy
   fact into the template's existing one. */
#ifndef FUZZYMTCH_H
#define FUZZYMTCH_H

#ifdef __cplusplus
extern "C" {
#endif

struct factRecord;
struct fuzzy_value;

/* The set a fact of a fuzzy template holds as its one field; null for any
   other fact. */
const struct fuzzy_value *FactFuzzySet(const struct factRecord *fact);
/* Stores in the executing rule the smallest possibility between each fact
   of the firing's basis and the set of its fuzzy pattern (1.0 when none). */
void ComputeRuleMatchDegree(void);
/* While a rule with fuzzy patterns fires, cuts a new fuzzy fact's set at
   the rule's match degree (computed at the first such assert of the
   firing); the cut set is named "???". */
void ClipFuzzyConclusion(struct factRecord *fact);
void CombineFuzzyFactValues(struct factRecord *newFact, struct factRecord *existingFact);

#ifdef __cplusplus
}
#endif

#endif
