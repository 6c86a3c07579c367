// constraint_text.h: a constraint record written out as one line of text, so
// that tests compare whole records at once.
#ifndef CONSTRAINT_TEXT_H
#define CONSTRAINT_TEXT_H

#include <string>

#include "nelko.h"

namespace enginetest {

// The allowed types ("any" or their names, "none" for no type), "single"
// and "multi", the restricted types, the allowed values, the range and
// cardinality intervals; a multifield part follows in brackets.
std::string DescribeConstraint(CONSTRAINT_RECORD *record);

// An expression chain of constants in source form, blank-separated.
std::string ChainText(EXPRESSION *chain);

// The chain of the blank-separated operands of a text (constants, variables
// and calls).
EXPRESSION *ParseOperands(const char *text);

} // namespace enginetest

#endif
