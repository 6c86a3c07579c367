// factbld.cpp: the fact pattern network's set-up: the primitive types of its
// tests and the "facts" pattern parser with its operations.
#include "factbld.h"

#include "evaluatn.h"
#include "factgen.h"
#include "factlhs.h"
#include "factmch.h"
#include "factmngr.h"
#include "pattern.h"
#include "symbol.h"

namespace {

struct primitiveTypeRecord GatheringCallRecord = {
    FACT_STORE_MULTIFIELD | BIT_MAP_VALUE_FLAG,
    nullptr,
    nullptr,
    nullptr,
    EvaluateFactStoreMultifield,
    nullptr,
    nullptr,
    nullptr,
    {nullptr, nullptr, nullptr, nullptr},
};

} // namespace

void SetupFactPatternNetwork(void)
{
    RegisterPrimitiveType(&GatheringCallRecord, FACT_STORE_MULTIFIELD);
    RegisterPatternParser("facts", 0, &FactEntityRecord, RecognizeFactPattern, ParseFactPattern, nullptr, nullptr,
                          nullptr, nullptr, ReplaceFactJoinVariable, FactJoinVariable, FactJoinComparison,
                          FactPatternConstant, ReplaceFactPatternVariable, FactPatternVariable,
                          FactPatternComparison, nullptr, nullptr, nullptr, nullptr, MakeInitialFactPattern,
                          nullptr);
}

EXPRESSION *NewFactGatheringCall(void)
{
    const unsigned char nothing = 0;
    return NewExpressionNode(FACT_STORE_MULTIFIELD, InternBitMap(&nothing, 1));
}
