// fuzzymtch.cpp: fuzzy conclusions. A fact asserted outside a rule's actions
// is not cut; facts of fuzzy templates do not exist until fuzzy templates
// can be defined, so no union is ever asked for yet.
#include "fuzzymtch.h"

void ClipFuzzyConclusion(struct factRecord *) {}

void CombineFuzzyFactValues(struct factRecord *, struct factRecord *) {}
