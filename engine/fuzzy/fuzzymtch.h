/* fuzzymtch.h: fuzzy conclusions: the cut of an asserted fuzzy fact at the
   firing rule's match degree, and the union of a second fuzzy fact into the
   template's existing one. */
#ifndef FUZZYMTCH_H
#define FUZZYMTCH_H

#ifdef __cplusplus
extern "C" {
#endif

struct factRecord;

void ClipFuzzyConclusion(struct factRecord *fact);
void CombineFuzzyFactValues(struct factRecord *newFact, struct factRecord *existingFact);

#ifdef __cplusplus
}
#endif

#endif
