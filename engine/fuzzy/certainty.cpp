// certainty.cpp: certainty factors: the factor of a match and of a
// firing, scaling at assert, the merge of duplicates, printing; the
// declaration of a rule's factor; the threshold with get-cf, threshold and
// get-threshold; and the certainty-factor errors.
#include "certainty.h"

#include <cstdio>
#include <cstdlib>

#include "agenda.h"
#include "analysis.h"
#include "argacces.h"
#include "constrct.h"
#include "cstrcpsr.h"
#include "engine.h"
#include "evaluatn.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "factmngr.h"
#include "fuzzymtch.h"
#include "fuzzyutl.h"
#include "fuzzyval.h"
#include "match.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "ruledef.h"
#include "symbol.h"
#include "tmpltdef.h"

double CertaintyFactorThreshold = 0.0;

namespace {

const char *const CertaintyModuleId = "Certainty Factors ";

void WriteCfError(int number, int newlineFirst, const char *text)
{
    WriteErrorHeader(CertaintyModuleId, number, newlineFirst);
    WriteToLogicalName(LN_WERROR, text);
    WriteToLogicalName(LN_WERROR, ".\n");
}

// The smallest factor of the facts bound in the match, each first passed
// through weigh (fact, position).
template <class Weigh> double SmallestFactCertainty(struct partialMatchRecord *match, Weigh weigh)
{
    double smallest = 1.0;
    for (uint32_t i = 0; i < match->bindCount; i++) {
        struct factRecord *fact = BoundFact(match, i);
        if (fact == nullptr) continue;
        double certainty = weigh(fact, i);
        if (certainty < smallest) smallest = certainty;
    }
    return smallest;
}

} // namespace

void RegisterCertaintyFactorFunctions(void)
{
    CertaintyFactorThreshold = 0.0;
    // get-cf and get-threshold give doubles, so a factor such as 0.4 prints
    // as it was computed.
    RegisterRestrictedFunction("get-cf", 'd', NELKO_FN(getcf), "getcf", "11z");
    RegisterRestrictedFunction("threshold", 'v', NELKO_FN(threshold), "threshold", "11n");
    RegisterRestrictedFunction("get-threshold", 'd', NELKO_FN(get_threshold), "get_threshold", "00");
}

// Instances carry no factor: a bound instance counts as 1.0, which never
// lowers the minimum, so only facts are looked at.
struct factRecord *BoundFact(struct partialMatchRecord *match, unsigned int position)
{
    if (position >= match->bindCount) return nullptr;
    if (match->isBlocked && position + 1 == match->bindCount) return nullptr;
    struct alphaMatchRecord *alpha = match->bindings[position].alpha;
    if (alpha == nullptr || alpha->entity == nullptr) return nullptr;
    if (alpha->entity->typeRecord != &FactEntityRecord) return nullptr;
    return reinterpret_cast<struct factRecord *>(alpha->entity);
}

double ComputeMatchCertainty(double ruleCf, struct partialMatchRecord *match)
{
    return SmallestFactCertainty(match, [](struct factRecord *fact, uint32_t) { return fact->certainty; }) *
           ruleCf;
}

double ComputeFuzzyMatchCertainty(struct defrule *rule, double ruleCf, struct partialMatchRecord *match)
{
    bool fuzzyRule = rule->lhsKind == FUZZY_LHS;
    double smallest = SmallestFactCertainty(match, [rule, fuzzyRule](struct factRecord *fact, uint32_t i) {
        double certainty = fact->certainty;
        if (!fuzzyRule || (int32_t)i >= rule->fuzzyPatternCount) return certainty;
        FUZZY_VALUE_HN *pattern = rule->fuzzyPatternValues[i];
        const struct fuzzy_value *set = FactFuzzySet(fact);
        if (pattern != nullptr && set != nullptr) certainty *= FuzzySimilarity(pattern->contents, set);
        return certainty;
    });
    return smallest * ruleCf;
}

// Each factor is computed at most once per activation: at the threshold
// test or at the first assert of the firing that needs it. The facts of a
// reset that a rule's actions start are the deffacts' own, not the rule's
// conclusions, and keep the factors they were given.
void ScaleAssertedFactCertainty(struct factRecord *fact)
{
    struct defrule *rule = ExecutingRule;
    struct activationRecord *activation = CurrentActivation;
    if (rule == nullptr || !rule->executing || activation == nullptr || ResetInProgress) return;
    double factor;
    if (fact->deftemplate->fuzzyLv != nullptr || rule->lhsKind != FUZZY_LHS) {
        if (activation->firingCf < 0.0)
            activation->firingCf = ComputeMatchCertainty(activation->ruleCf, activation->basis);
        factor = activation->firingCf;
    } else {
        if (activation->fuzzyFiringCf < 0.0)
            activation->fuzzyFiringCf = ComputeFuzzyMatchCertainty(rule, activation->ruleCf, activation->basis);
        factor = activation->fuzzyFiringCf;
    }
    fact->certainty *= factor;
}

int ActivationBelowThreshold(struct activationRecord *activation)
{
    if (CertaintyFactorThreshold == 0.0) return 0;
    activation->firingCf = ComputeMatchCertainty(activation->ruleCf, activation->basis);
    return activation->firingCf < CertaintyFactorThreshold;
}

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

// In a file that is read back (save-facts), a factor whose two decimals
// would read back as another number (0.125 as 0.13, 0.004 as 0.0) is written
// with the digits that give it back, so a saved fact loads its own factor.
void PrintCertaintyFactor(const char *logicalName, double certainty)
{
    char text[64];
    std::snprintf(text, sizeof(text), " CF %.2f ", certainty);
    if (ExactFloatsOnPrint && std::strtod(text + 4, nullptr) != certainty)
        std::snprintf(text, sizeof(text), " CF %s ", ExactFloatText(certainty));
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
    ComputeConstructValue(expression, &value);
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
    if (!CertaintyInRange(number)) {
        ReportCfRangeError();
        *error = 1;
        return expression;
    }
    *certainty = number;
    return expression;
}

struct factRecord *GetFactArgument(int position, const char *functionName)
{
    DATA_OBJECT value;
    RtnUnknown(position, &value);
    if (EvaluationErrorFlag) return nullptr;
    if (value.type == FACT_ADDRESS) return static_cast<struct factRecord *>(value.value);
    if (value.type != INTEGER) {
        ReportArgumentTypeError(functionName, position, "fact-index or fact-address");
        return nullptr;
    }
    int32_t index = ValueToLong(value.value);
    if (index < 0) {
        ReportArgumentTypeError(functionName, position, "fact-index must be positive");
        return nullptr;
    }
    for (struct factRecord *fact = NextFact(nullptr); fact != nullptr; fact = NextFact(fact)) {
        if (fact->factIndex == index) return fact;
    }
    char name[24];
    std::snprintf(name, sizeof(name), "f-%ld", (long)index);
    ReportCannotFind("fact", name);
    return nullptr;
}

double getcf(void)
{
    if (VerifyArgumentCount("get-cf", EXACTLY, 1) == -1) return 0.0;
    struct factRecord *fact = GetFactArgument(1, "get-cf");
    if (fact == nullptr) {
        FlagEvaluationError(1);
        return 0.0;
    }
    return fact->certainty;
}

void threshold(void)
{
    DATA_OBJECT value;
    if (VerifyArgumentCount("threshold", EXACTLY, 1) == -1) return;
    if (VerifyArgumentType("threshold", 1, INTEGER_OR_FLOAT, &value) == 0) return;
    double level = (value.type == INTEGER) ? (double)ValueToLong(value.value) : ValueToDouble(value.value);
    if (!CertaintyInRange(level)) {
        ReportCfRangeError();
        FlagEvaluationError(1);
        return;
    }
    CertaintyFactorThreshold = level;
}

double get_threshold(void)
{
    VerifyArgumentCount("get-threshold", EXACTLY, 0);
    return CertaintyFactorThreshold;
}

int CertaintyInRange(double certainty) { return certainty >= 0.0 && certainty <= 1.0; }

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
