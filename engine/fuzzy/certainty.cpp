// certainty.cpp: certainty factors of facts: scaling at assert, the merge
// of duplicates, printing, and the certainty-factor errors.
#include "certainty.h"

#include <cstdio>

#include "factmngr.h"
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
