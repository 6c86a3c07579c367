// agenda.cpp: activations and the per-module agendas, and the messages of
// salience values.
#include "agenda.h"

#include "prntutil.h"
#include "router.h"

void ReportSalienceTypeError(void)
{
    WriteErrorHeader("AGENDA", 1, 1);
    WriteToLogicalName(LN_WERROR, "Salience value must be an integer value.\n");
}

void ReportSalienceRangeError(void)
{
    WriteErrorHeader("AGENDA", 2, 1);
    WriteToLogicalName(LN_WERROR, "Salience value out of range ");
    WriteInteger(LN_WERROR, MINIMUM_SALIENCE);
    WriteToLogicalName(LN_WERROR, " to ");
    WriteInteger(LN_WERROR, MAXIMUM_SALIENCE);
    WriteToLogicalName(LN_WERROR, ".\n");
}

void ReportSalienceEvaluationError(const char *ruleName)
{
    WriteErrorHeader("AGENDA", 3, 1);
    WriteToLogicalName(LN_WERROR, "This error occurred while evaluating the salience");
    if (ruleName != nullptr) {
        WriteToLogicalName(LN_WERROR, " for rule ");
        WriteToLogicalName(LN_WERROR, ruleName);
    }
    WriteToLogicalName(LN_WERROR, ".\n");
}
