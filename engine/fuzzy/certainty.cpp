// certainty.cpp: certainty factors of facts: scaling at assert, the merge
// of duplicates, printing; the declaration of a rule's factor; and the
// certainty-factor errors.
#include "certainty.h"

#include <cstdio>

#include "evaluatn.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "factmngr.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "tmpltdef.h"

namespace {

const char *const CertaintyModuleId = "Certainty Factors ";

void WriteCfError(int number, int newlineFirst, const char *text)
{
    WriteErrorHeader(CertaintyModuleId, number, newlineFirst);
    WriteToLogicalName(LN_WERROR, text);
    WriteToLogicalName(LN_WERROR, ".\n");
}

} // namespace

// A fact asserted outside a rule's actions keeps its own factor; the scaling
// by the firing's factor belongs to the run engine's firing.
void ScaleAssertedFactCertainty(struct factRecord *) {}

void MergeDuplicateFactCertainty(struct factRecord *newFact, struct factRecord *existingFact)
{
    if (!(existingFact->certainty < newFact->certainty)) return;
    existingFact->certainty = newFact->certainty;
    if (existingFact->deftemplate->watch) {
        WriteToLogicalName(LN_WTRACE, "~CF ");
        PrintFactWithIndex(LN_WTRACE, existingFact);
        WriteToLogicalName(LN_WTRACE, "\n");
    }
}

void PrintCertaintyFactor(const char *logicalName, double certainty)
{
    char text[64];
    std::snprintf(text, sizeof(text), " CF %.2f ", certainty);
    WriteToLogicalName(logicalName, text);
}

struct expr *ParseCertaintyFactorDeclaration(const char *logicalName, const char *ruleName,
                                             int *error, double *certainty)
{
    AppendPrettyPrintText(" ");
    struct expr *expression = ParseOperand(logicalName, nullptr);
    *certainty = 1.0;
    if (expression == nullptr) {
        *error = 1;
        return nullptr;
    }
    FlagEvaluationError(0);
    DATA_OBJECT value;
    ComputeExpressionValue(expression, &value);
    if (EvaluationErrorRaised()) {
        ReportCfEvaluationError(ruleName);
        *error = 1;
        return expression;
    }
    double number;
    if (value.type == INTEGER) {
        number = (double)ValueToLong(value.value);
    } else if (value.type == FLOAT) {
        number = ValueToDouble(value.value);
    } else {
        ReportCfTypeError();
        *error = 1;
        return expression;
    }
    if (number < 0.0 || number > 1.0) {
        ReportCfRangeError();
        *error = 1;
        return expression;
    }
    *certainty = number;
    return expression;
}

void ReportCfEvaluationError(const char *ruleName)
{
    WriteErrorHeader(CertaintyModuleId, 901, 1);
    WriteToLogicalName(LN_WERROR, "This error occurred while evaluating a Certainty Factor");
    if (ruleName != nullptr) {
        WriteToLogicalName(LN_WERROR, " for rule ");
        WriteToLogicalName(LN_WERROR, ruleName);
    }
    WriteToLogicalName(LN_WERROR, ".\n");
}

void ReportCfRangeError(void) { WriteCfError(902, 0, "Expected Value in Range 0.0 to 1.0"); }

void ReportCfTypeError(void) { WriteCfError(903, 0, "Expected Integer or Float Value"); }
