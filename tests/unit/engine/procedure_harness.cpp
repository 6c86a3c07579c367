// procedure_harness.cpp: test procedures kept by name, each a parameter chain
// and a packed body whose atoms are counted up while it exists.
#include "procedure_harness.h"

#include <map>
#include <vector>

namespace enginetest {

namespace {

// The struct has no destructor, and copies share their pointers. The copy in Procedures() is the
// owner, and Forget has to run before it is erased.
struct TestProcedure {
    EXPRESSION *parameters = nullptr;
    SYMBOL_HN *wildcard = nullptr;
    EXPRESSION *body = nullptr;
    int locals = 0;
};

// A map keeps its entries in place when others are added, so the reference held by a running call
// stays valid while further procedures are defined.
std::map<std::string, TestProcedure> &Procedures()
{
    static std::map<std::string, TestProcedure> procedures;
    return procedures;
}

// The names of the running test procedures, innermost last.
std::vector<std::string> &Running()
{
    static std::vector<std::string> running;
    return running;
}

void PrintRunningProcedure()
{
    // back() needs a running procedure; TestCallFunction pushes the name before it executes the
    // body.
    WriteToLogicalName(LN_WERROR, "deffunction ");
    WriteToLogicalName(LN_WERROR, Running().back().c_str());
    WriteToLogicalName(LN_WERROR, ".\n");
}

void FalseResult(DATA_OBJECT *result)
{
    result->type = SYMBOL;
    result->value = FalseAtom;
}

// (test-call name arguments...): runs like a deffunction call.
void TestCallFunction(DATA_OBJECT *result)
{
    // FALSE is set first so that each early return below already has its result.
    FalseResult(result);
    EXPRESSION *nameNode = CurrentCallExpression->argList;
    if (nameNode == nullptr || nameNode->type != SYMBOL) return;
    auto found = Procedures().find(ValueToString(nameNode->value));
    if (found == Procedures().end()) return;
    TestProcedure &procedure = found->second;

    // The depth goes up before the arguments are evaluated, so that the frame's values belong to
    // the call; each way out lowers it again.
    EvaluationDepth++;
    EXPRESSION *arguments = nameNode->nextArg;
    EnterProcedureFrame(arguments, ArgumentChainLength(arguments), found->first.c_str(), "deffunction",
                        PrintRunningProcedure);
    // A failed entry leaves no frame open, so this path must not call LeaveProcedureFrame.
    if (EvaluationErrorFlag) {
        EvaluationDepth--;
        return;
    }
    // The name is added only after the arguments are done, because until then the caller is still
    // the running procedure.
    Running().push_back(found->first);
    ExecuteActionBody(QueryCurrentModule(), procedure.body, procedure.locals, result, PrintRunningProcedure);
    Running().pop_back();
    // The return has done its work once this body ends; a flag left set would stop the calling
    // body too.
    ReturnFlag = 0;
    LeaveProcedureFrame();
    EvaluationDepth--;
    PeriodicCleanup(0, 1);
}

void TestVoidFunction(void) {}

int TestSameBlockFunction(void)
{
    DATA_OBJECT first, second;
    RtnUnknown(1, &first);
    RtnUnknown(2, &second);
    return first.type == MULTIFIELD && second.type == MULTIFIELD && first.value == second.value;
}

void Forget(TestProcedure &procedure)
{
    FreeExpressionTree(procedure.parameters);
    // The atoms are released before the block is freed, since releasing them walks the expression.
    // The parameters were never retained and are only freed.
    ReleaseExpressionAtoms(procedure.body);
    FreePackedExpression(procedure.body);
}

} // namespace

void RegisterHarnessFunctions()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterFunction("test-call", 'u', NELKO_FN(TestCallFunction), "TestCallFunction");
    RegisterFunction("test-void", 'v', NELKO_FN(TestVoidFunction), "TestVoidFunction");
    RegisterFunction("test-same-block", 'b', NELKO_FN(TestSameBlockFunction), "TestSameBlockFunction");
}

bool DefineTestProcedure(const std::string &name, const std::string &text, VARIABLE_RESOLVER resolver,
                         BIND_CHECK bindCheck)
{
    static const char *const Source = "test-procedure";
    Writes().clear();
    BeginStringInput(Source, text.c_str(), 0);
    TestProcedure procedure;
    struct scanToken token;
    // ParseParameterList expects the first token to have been read already.
    ScanToken(Source, &token);
    int minimum, maximum, error;
    procedure.parameters = ParseParameterList(Source, &token, nullptr, &procedure.wildcard, &minimum, &maximum,
                                              &error, nullptr);
    if (!error) {
        // Return is allowed only during the parse of the body and is switched off again on success
        // and failure alike.
        ReturnAllowed = 1;
        procedure.body = ParseProcedureBody("deffunction", Source, &token, procedure.parameters,
                                            procedure.wildcard, resolver, bindCheck, &procedure.locals, nullptr);
        ReturnAllowed = 0;
    }
    EndStringInput(Source);
    // A failed parse may leave the flags set, which would disturb the next command.
    FlagEvaluationError(0);
    SetHaltFlag(0);
    if (error || procedure.body == nullptr) {
        FreeExpressionTree(procedure.parameters);
        return false;
    }
    // The new atoms are counted before the old definition is released, so an atom used by both
    // never drops to zero.
    RetainExpressionAtoms(procedure.body);
    auto existing = Procedures().find(name);
    if (existing != Procedures().end()) {
        Forget(existing->second);
        Procedures().erase(existing);
    }
    Procedures()[name] = procedure;
    return true;
}

// at() throws for a name that was not defined.
int TestProcedureLocals(const std::string &name) { return Procedures().at(name).locals; }

void ForgetTestProcedures()
{
    for (auto &entry : Procedures()) Forget(entry.second);
    Procedures().clear();
    DiscardTopLevelBindings();
    // The clean-up comes last, when the procedures and bindings no longer hold their atoms.
    PeriodicCleanup(1, 0);
}

} // namespace enginetest
