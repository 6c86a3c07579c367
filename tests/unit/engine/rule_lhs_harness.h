// rule_lhs_harness.h: reads a rule's conditions from a text as the defrule
// parser does, runs the variable analysis over each disjunct, and writes the
// reordered trees and the generated network tests as text, so that tests
// compare them whole.
#ifndef RULE_LHS_HARNESS_H
#define RULE_LHS_HARNESS_H

#include <initializer_list>
#include <string>

#include "language_fixture.h"

#include "analysis.h"
#include "factgen.h"
#include "pattern.h"
#include "reorder.h"
#include "rulelhs.h"

namespace enginetest {

// Joins pieces of text (operator+ chains of literals and strings trip this
// compiler's overlap warning).
std::string Cat(std::initializer_list<std::string> pieces);

struct ParsedLhs {
    struct ruleLhsNode *root = nullptr;
    // What went to werror while the conditions were read.
    std::string errors;
    // The pretty-print text from "(defrule r" through "=>".
    std::string pretty;
};

// Reads the conditions of "text" (which ends with "=>") as they would follow
// "(defrule r"; root is null after an error.
ParsedLhs ParseLhs(const std::string &text);
void FreeLhs(ParsedLhs *lhs);

// The disjuncts as PrintCeTree writes their CE lists, one line each.
std::string TreeText(struct ruleLhsNode *root);
// The pattern index of each pattern CE of each disjunct, blank-separated,
// disjuncts joined by " | ".
std::string PatternIndexes(struct ruleLhsNode *root);

// Analyses every disjunct; the result is what went to werror, and *failed
// tells whether the analysis reported an error.
std::string AnalyzeLhs(struct ruleLhsNode *root, bool *failed, int *lhsKind = nullptr);

// A network test: calls as (name args), constants in source form, and the
// fact network primitives by name with the fields of their bit maps, e.g.
// const-slot(s0 =)[red], join-slot(p1 s0), length(s0 >= 2).
std::string TestText(struct expr *test);
// The tests of one pattern CE: each field node's pattern-network test as
// "field: test", then the CE's join test as "join: test", one per line;
// fields without a test are left out.
std::string PatternTestsText(struct ruleLhsNode *patternCE);
// The n-th CE (from 1) of the first disjunct.
struct ruleLhsNode *NthCE(struct ruleLhsNode *root, int n);

// Parses, analyses and describes every pattern CE of the first disjunct;
// analysis errors come first when there are any.
std::string GeneratedTests(const std::string &text);

} // namespace enginetest

#endif
