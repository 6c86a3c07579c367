// factbld.cpp: the fact pattern network's set-up. The gathering call that
// builds the multifields of asserted facts is registered here; the test
// types and the "facts" pattern parser join it with the pattern network.
#include "factbld.h"

#include "evaluatn.h"
#include "factmch.h"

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

void SetupFactPatternNetwork(void) { RegisterPrimitiveType(&GatheringCallRecord, FACT_STORE_MULTIFIELD); }
