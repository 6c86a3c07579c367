// factcom.cpp: the fact commands: assert and its parser, retract, the fact
// listing, fact-index, assert-string, the fact-duplication switch, and fact
// files written by save-facts and read by load-facts.
#include "factcom.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "argacces.h"
#include "certainty.h"
#include "extnfunc.h"
#include "factmngr.h"
#include "factrhs.h"
#include "fuzzycom.h"
#include "insfun.h"
#include "moduldef.h"
#include "modulutl.h"
#include "multifld.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "symbol.h"
#include "sysdep.h"
#include "tmpltdef.h"
#include "tmpltfun.h"

namespace {

// Runs the commands that make, remove, list and store facts. Command functions read their
// arguments from the call being evaluated, report a wrong one and return a neutral result, while
// the work itself sits in functions that other code can call directly. Asserted facts pass through
// one builder, which evaluates a template node into a fact record that is then handed on for
// assertion. Loading a file goes the same way, wrapping each fact it reads in an assert call and
// evaluating that. Saving and loading redirect shared output or input state for their duration and
// put it back before the file is closed. The evaluation error flag links the steps, so the order
// in which it is cleared, raised and read matters.
const char *const RetractTypeText = "fact-address, fact-index, or the symbol *";

void SetFalse(DATA_OBJECT *result)
{
    result->type = SYMBOL;
    result->value = FalseAtom;
}

void SetFactResult(DATA_OBJECT *result, struct factRecord *fact)
{
    result->type = FACT_ADDRESS;
    result->value = fact;
}

// The print switches a fact file is written with, restored on leaving.
class FactFileSwitches
{
  public:
    // The initializers copy the old values before the body changes any switch. Objects of this
    // class can therefore nest: each puts back what it found, the innermost first.
    FactFileSwitches()
        : escape_(EscapeStringsOnPrint), quote_(QuoteAddressesOnPrint), saving_(SaveFactsInProgress),
          names_(InstanceAddressesAsNamesOnPrint), exact_(ExactFloatsOnPrint)
    {
        EscapeStringsOnPrint = 1;
        QuoteAddressesOnPrint = 1;
        SaveFactsInProgress = 1;
        InstanceAddressesAsNamesOnPrint = 1;
        ExactFloatsOnPrint = 1;
    }
    ~FactFileSwitches()
    {
        EscapeStringsOnPrint = escape_;
        QuoteAddressesOnPrint = quote_;
        SaveFactsInProgress = saving_;
        InstanceAddressesAsNamesOnPrint = names_;
        ExactFloatsOnPrint = exact_;
    }
    // A copy would have a destructor of its own and restore the switches a second time, perhaps
    // after they had been changed again.
    FactFileSwitches(const FactFileSwitches &) = delete;
    FactFileSwitches &operator=(const FactFileSwitches &) = delete;

  private:
    short escape_, quote_, saving_, names_, exact_;
};

// Keeps an outer direct file while a fact file is written or read.
class DirectFile
{
  public:
    // Reads the direct file now in force before replacing it. The flag is kept because the
    // destructor must restore the same one of the two settings, save or load.
    DirectFile(FILE *file, bool save) : save_(save), outer_(save ? GetDirectSaveFile() : GetDirectLoadFile())
    {
        if (save_) SetDirectSaveFile(file);
        else SetDirectLoadFile(file);
    }
    ~DirectFile()
    {
        if (save_) SetDirectSaveFile(outer_);
        else SetDirectLoadFile(outer_);
    }
    DirectFile(const DirectFile &) = delete;
    DirectFile &operator=(const DirectFile &) = delete;

  private:
    bool save_;
    // Only remembered, not owned: this class closes neither this file nor the one it was given.
    FILE *outer_;
};

// The templates a save-facts call names; false after the error message.
bool CollectSaveTemplates(int scope, EXPRESSION *names, std::vector<struct deftemplate *> *templates)
{
    // Counts arguments of the save-facts call for the error messages. The names come after the
    // file name and the scope word, so the first name is argument 3 and the second is argument 4.
    int position = 3;
    for (EXPRESSION *name = names; name != nullptr; name = name->nextArg, position++) {
        DATA_OBJECT value;
        if (ComputeExpressionValue(name, &value)) return false;
        if (value.type != SYMBOL) {
            ReportArgumentTypeError("save-facts", position, "symbol");
            return false;
        }
        void *found;
        // The scope decides where a name may be found: 1 accepts only what the local lookup gives,
        // any other value also goes through imported constructs. The message below words the
        // refusal to match.
        if (scope == 1) {
            found = LookupDeftemplate(ValueToString(value.value));
        } else {
            int count;
            found = LocateImportedConstruct("deftemplate", nullptr, ValueToString(value.value), &count, 1,
                                            nullptr);
        }
        if (found == nullptr) {
            ReportArgumentTypeError("save-facts", position,
                                    (scope == 1) ? "local deftemplate name" : "visible deftemplate name");
            return false;
        }
        templates->push_back(static_cast<struct deftemplate *>(found));
    }
    return true;
}

// Tests membership by pointer, so a template named twice in the call still has each of its facts
// written once.
bool Listed(const std::vector<struct deftemplate *> &templates, struct deftemplate *deftemplate)
{
    for (struct deftemplate *each : templates)
        if (each == deftemplate) return true;
    return false;
}

// Raises the flag as well as printing, because LoadFactsFromFile takes its own result from that
// flag.
void ReportLoadFactsError()
{
    WriteToLogicalName(LN_WERROR, "Function load-facts encountered an error\n");
    FlagEvaluationError(1);
}

} // namespace

void ReportFactIndexNotFound(int32_t index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "f-%ld", (long)index);
    ReportCannotFind("fact", name);
}

// Expects the template in the node's value, an optional certainty expression in its argList and
// the field values along nextArg, in slot order. Returns a fact that is not yet asserted and
// belongs to the caller, or nullptr with the evaluation error flag raised.
struct factRecord *BuildFactFromTemplateNode(EXPRESSION *templateNode)
{
    auto *deftemplate = static_cast<struct deftemplate *>(templateNode->value);
    bool implied = deftemplate->implied;
    // An implied template keeps all its values in a single field; any other has one field for each
    // slot. A template with three slots gives i the values 0 to 2 below.
    int fields = implied ? 1 : (int)deftemplate->numberOfSlots;
    struct factRecord *fact = NewFactRecord(fields);
    fact->deftemplate = deftemplate;
    // Without a value expression the loop below never runs, so the single field must be given its
    // empty multifield here.
    if (implied && (templateNode->nextArg == nullptr)) {
        fact->fields->fields[0].type = MULTIFIELD;
        fact->fields->fields[0].value = NewMultifield(0);
    }

    // A value whose evaluation failed is not made into a fact. The template
    // is held while the values run: nothing else holds the template of a
    // fact from assert-string or load-facts, and a value that deleted it
    // would leave the fact on freed slots.
    FlagEvaluationError(0);
    HoldClearForFacts();
    RetainDeftemplate(deftemplate);
    // From here to the two releases a failure is only recorded. A return in between would leave
    // the template retained and the clear held for good.
    bool failed = false;
    if (templateNode->argList != nullptr) {
        DATA_OBJECT certainty;
        if (ComputeExpressionValue(templateNode->argList, &certainty)) {
            failed = true;
        } else if ((certainty.type != INTEGER) && (certainty.type != FLOAT)) {
            ReportCfTypeError();
            failed = true;
        } else {
            // The certainty is kept as a double, so an integer 1 becomes 1.0 before the range
            // check.
            fact->certainty = (certainty.type == INTEGER) ? (double)ValueToLong(certainty.value)
                                                          : ValueToDouble(certainty.value);
            if (!CertaintyInRange(fact->certainty)) {
                ReportCfRangeError();
                failed = true;
            }
        }
    }

    // Walks in step with i. It stays null for an implied template, which also turns off the
    // single-slot check, since that template's one field may hold a multifield.
    struct templateSlot *slot = implied ? nullptr : deftemplate->slotList;
    int32_t i = 0;
    for (EXPRESSION *expression = templateNode->nextArg; (expression != nullptr) && (i < fields);
         expression = expression->nextArg, i++) {
        DATA_OBJECT value;
        if (ComputeExpressionValue(expression, &value)) failed = true;
        // A fuzzy value without content counts as a failure even when its evaluation reported
        // none.
        if ((value.type == FUZZY_VALUE) && (value.value == nullptr)) failed = true;
        if ((slot != nullptr) && !slot->multislot && (value.type == MULTIFIELD)) {
            ReportMultifieldIntoSingleSlot(slot, deftemplate);
            value.type = SYMBOL;
            value.value = FalseAtom;
            failed = true;
        }
        fact->fields->fields[i].type = value.type;
        fact->fields->fields[i].value = value.value;
        if (slot != nullptr) slot = slot->next;
    }
    ReleaseDeftemplate(deftemplate);
    ReleaseClearForFacts();
    if (failed) {
        FreeFactRecord(fact);
        // Raised for every kind of failure, including those found by the checks here and those
        // followed by further evaluations. LoadFactsFromFile looks at it to stop the load.
        FlagEvaluationError(1);
        return nullptr;
    }
    return fact;
}

void AssertCommand(DATA_OBJECT *result)
{
    // Set first, so that each early return below leaves FALSE as the answer. Only a fact that the
    // assertion hands back replaces it.
    SetFalse(result);
    struct factRecord *fact = BuildFactFromTemplateNode(CurrentCallExpression->argList);
    if (fact == nullptr) return;
    fact = AssertFactRecord(fact);
    if (fact != nullptr) SetFactResult(result, fact);
}

// Takes the arguments one at a time, retracting each fact before the next argument is evaluated.
// An unknown index or a value of the wrong type is reported and the rest still run; a failed
// evaluation or a negative index ends the command.
void RetractCommand(void)
{
    int position = 1;
    for (EXPRESSION *argument = CurrentCallExpression->argList; argument != nullptr;
         argument = argument->nextArg, position++) {
        // The flag may stand from an earlier argument that was no fact.
        short raised = EvaluationErrorFlag;
        FlagEvaluationError(0);
        DATA_OBJECT value;
        bool failed = ComputeExpressionValue(argument, &value) != 0;
        // Puts back the error cleared above. In (retract abc 3) the first argument raises the
        // flag, fact 3 is still looked up and retracted, and the command ends with the flag
        // raised.
        if (raised && !failed) FlagEvaluationError(1);
        // A failed argument names no fact: what it left (the partial sum of
        // a failed +) is no index. Its error is reported, and the command
        // ends as for a negative index.
        if (failed) return;
        if (value.type == INTEGER) {
            int32_t index = ValueToLong(value.value);
            if (index < 0) {
                ReportArgumentTypeError("retract", position, RetractTypeText);
                FlagEvaluationError(1);
                return;
            }
            struct factRecord *fact = FactWithIndex(index);
            if (fact != nullptr) RetractFactRecord(fact);
            else ReportFactIndexNotFound(index);
        } else if (value.type == FACT_ADDRESS) {
            RetractFactRecord(static_cast<struct factRecord *>(value.value));
        } else if ((value.type == SYMBOL) && (std::strcmp(ValueToString(value.value), "*") == 0)) {
            // Arguments after the * are not evaluated, as the command returns here.
            RetractEveryFact();
            return;
        } else {
            ReportArgumentTypeError("retract", position, RetractTypeText);
            FlagEvaluationError(1);
        }
    }
}

// Returns the number given, -1 when the argument is absent and -2 after a reported error. Negative
// numbers have to be refused, or a -1 from the user would be taken for an absent limit.
int32_t FactsRangeArgument(int position, int argumentCount)
{
    if (position > argumentCount) return -1;
    DATA_OBJECT value;
    if (!VerifyArgumentType("facts", position, INTEGER, &value)) return -2;
    int32_t number = ValueToLong(value.value);
    if (number < 0) {
        ReportArgumentTypeError("facts", position, "positive number");
        SetHaltFlag(1);
        FlagEvaluationError(1);
        return -2;
    }
    return number;
}

namespace {

// The module and range of a facts call; false after an error.
bool ReadFactsArguments(struct defmodule **moduleOut, int32_t *startOut, int32_t *endOut, int32_t *mostOut)
{
    int count = VerifyArgumentCount("facts", NO_MORE_THAN, 4);
    if (count == -1) return false;
    struct defmodule *module = QueryCurrentModule();
    int32_t start = -1;
    // Is 1 when a module name comes first and moves the later arguments along by one. In (facts
    // MAIN 2 9 5) the start, end and maximum are arguments 2, 3 and 4; in (facts 2 9 5) they are
    // 1, 2 and 3.
    int shift = 0;
    if (count >= 1) {
        DATA_OBJECT first;
        RtnUnknown(1, &first);
        // A failed argument has been reported and names no module or start.
        if (EvaluationErrorFlag) return false;
        if (first.type == SYMBOL) {
            const char *name = ValueToString(first.value);
            if (std::strcmp(name, "*") == 0) {
                // A null module stands for all modules: ListFacts then walks every fact instead of
                // those in scope.
                module = nullptr;
            } else if ((module = LookupDefmodule(name)) == nullptr) {
                FlagEvaluationError(1);
                ReportCannotFind("defmodule", name);
                return false;
            }
            start = FactsRangeArgument(2, count);
            if (start == -2) return false;
            shift = 1;
        } else if ((first.type == INTEGER) && (ValueToLong(first.value) >= 0)) {
            start = ValueToLong(first.value);
        } else {
            ReportArgumentTypeError("facts", 1, "symbol or positive number");
            SetHaltFlag(1);
            FlagEvaluationError(1);
            return false;
        }
    }
    int32_t end = FactsRangeArgument(shift + 2, count);
    if (end == -2) return false;
    int32_t most = FactsRangeArgument(shift + 3, count);
    if (most == -2) return false;
    *moduleOut = module;
    *startOut = start;
    *endOut = end;
    *mostOut = most;
    return true;
}

} // namespace

void FactsCommand(void)
{
    // The range arguments may run any code; the module found before them
    // must outlive them.
    struct defmodule *module;
    int32_t start, end, most;
    HoldClearForFacts();
    bool read = ReadFactsArguments(&module, &start, &end, &most);
    ReleaseClearForFacts();
    if (read) ListFacts(LN_WDISPLAY, module, start, end, most);
}

// A value of -1 for start, end or max means no limit. A null module leaves the current module as
// it is and lists all facts.
void ListFacts(const char *logicalName, struct defmodule *module, int32_t start, int32_t end, int32_t max)
{
    // The module is made current as an ordinary change, so that the scope of
    // templates follows it.
    struct defmodule *saved = QueryCurrentModule();
    if (module != nullptr) SetCurrentModule(module);
    auto next = [module](struct factRecord *fact) {
        return (module != nullptr) ? NextFactInScope(fact) : NextFact(fact);
    };
    int32_t count = 0;
    for (struct factRecord *fact = next(nullptr); fact != nullptr; fact = next(fact)) {
        // A halted listing stops without its total line, but must still give back the module that
        // was current.
        if (HaltFlag) {
            SetCurrentModule(saved);
            return;
        }
        // Leaving the loop, not skipping the fact, relies on facts coming in rising index order.
        // With facts 1 to 5, start 2, end 4 and max 2, fact 1 is passed over, 2 and 3 are printed,
        // max reaches 0 and the loop ends at 4 with a total of 2. A max of -1 is never counted
        // down.
        if (((end != -1) && (fact->factIndex > end)) || (max == 0)) break;
        if (fact->factIndex >= start) {
            PrintFactWithIndex(logicalName, fact);
            WriteToLogicalName(logicalName, "\n");
            count++;
            if (max > 0) max--;
        }
    }
    WriteItemTotal(logicalName, count, "fact", "facts");
    SetCurrentModule(saved);
}

int32_t FactIndexFunction(void)
{
    if (VerifyArgumentCount("fact-index", EXACTLY, 1) == -1) return -1;
    DATA_OBJECT value;
    RtnUnknown(1, &value);
    // A failed argument has been reported already.
    if (EvaluationErrorFlag) return -1;
    // Only reported: the call answers -1 and the actions around it go on.
    if (value.type != FACT_ADDRESS) {
        ReportArgumentTypeError("fact-index", 1, "fact-address");
        return -1;
    }
    auto *fact = static_cast<struct factRecord *>(value.value);
    // An address can still be held after its fact was retracted; such a fact answers -1 like an
    // argument of the wrong type.
    return fact->garbage ? -1 : fact->factIndex;
}

void AssertStringFunction(DATA_OBJECT *result)
{
    SetFalse(result);
    // Two command names share this function, so the name for the error messages is taken from the
    // call itself.
    const char *name = FunctionNameText(static_cast<struct FunctionDefinition *>(CurrentCallExpression->value));
    if (VerifyArgumentCount(name, EXACTLY, 1) == -1) return;
    DATA_OBJECT text;
    if (!VerifyArgumentType(name, 1, STRING, &text)) return;
    struct factRecord *fact = AssertFromString(ValueToString(text.value));
    if (fact != nullptr) SetFactResult(result, fact);
}

int GetFactDuplicationCommand(void)
{
    VerifyArgumentCount("get-fact-duplication", EXACTLY, 0);
    return FactDuplicationAllowed();
}

int SetFactDuplicationCommand(void)
{
    // Read before any change, since the command answers with the earlier setting, also when its
    // argument is refused.
    int previous = FactDuplicationAllowed();
    if (VerifyArgumentCount("set-fact-duplication", EXACTLY, 1) == -1) return previous;
    int on = SwitchArgument(1);
    // A negative answer from SwitchArgument leaves the setting alone.
    if (on >= 0) SetFactDuplicationAllowed(on);
    return previous;
}

int SaveFactsCommand(void)
{
    int count = VerifyArgumentCount("save-facts", AT_LEAST, 1);
    if (count == -1) return 0;
    const char *fileName = FileNameArgument("save-facts", 1);
    if (fileName == nullptr) return 0;
    int scope = 1;
    if (count >= 2) {
        DATA_OBJECT value;
        if (!VerifyArgumentType("save-facts", 2, SYMBOL, &value)) return 0;
        const char *word = ValueToString(value.value);
        if (std::strcmp(word, "visible") == 0) {
            scope = 2;
        } else if (std::strcmp(word, "local") != 0) {
            ReportArgumentTypeError("save-facts", 2, "symbol with value local or visible");
            return 0;
        }
    }
    // The names are passed on unevaluated. At least three arguments are known to exist here, so
    // both steps along the list are valid; nullptr means that no names restrict the facts.
    EXPRESSION *templates = (count >= 3) ? CurrentCallExpression->argList->nextArg->nextArg : nullptr;
    return SaveFactsToFile(fileName, scope, templates);
}

int SaveFactsToFile(const char *fileName, int scope, EXPRESSION *templateNames)
{
    // Every name is checked before the file is opened, so a wrong name
    // leaves an existing file as it was.
    std::vector<struct deftemplate *> templates;
    HoldClearForFacts();
    bool collected = CollectSaveTemplates(scope, templateNames, &templates);
    ReleaseClearForFacts();
    if (!collected) return 0;

    FILE *file = SystemOpenFile(fileName, "w");
    if (file == nullptr) {
        ReportFileOpenFailure("save-facts", fileName);
        return 0;
    }
    {
        // The enclosing block ends before the file is flushed and closed, so the switches and then
        // the outer direct file are restored while this file is still open.
        DirectFile direct(file, true);
        FactFileSwitches switches;
        // The stream pointer itself serves as the logical name. It points to no text and has
        // meaning only while the same file is set as the direct save file.
        const char *output = (const char *)file;
        struct defmodule *current = QueryCurrentModule();
        for (struct factRecord *fact = NextFactInScope(nullptr); fact != nullptr; fact = NextFactInScope(fact)) {
            struct deftemplate *deftemplate = fact->deftemplate;
            // The walk covers every fact in scope, including those of imported templates. Local
            // scope drops a fact whose template belongs to another module.
            if ((scope == 1) && (deftemplate->header.moduleItem->theModule != current)) continue;
            if ((templateNames != nullptr) && !Listed(templates, deftemplate)) continue;
            WriteFact(output, fact);
            WriteToLogicalName(output, "\n");
        }
    }
    // A write that failed (a full disk, a broken device) is no success.
    bool written = (std::fflush(file) == 0) && (std::ferror(file) == 0);
    // Kept apart from the test above so that the file is closed even when flushing failed. Closing
    // can fail too, and then the save also counts as failed.
    bool closed = std::fclose(file) == 0;
    if (written && closed) return 1;
    ReportFileOpenFailure("save-facts", fileName);
    return 0;
}

int LoadFactsCommand(void)
{
    if (VerifyArgumentCount("load-facts", EXACTLY, 1) == -1) return 0;
    const char *fileName = FileNameArgument("load-facts", 1);
    if (fileName == nullptr) return 0;
    return LoadFactsFromFile(fileName);
}

int LoadFactsFromFile(const char *fileName)
{
    FILE *file = SystemOpenFile(fileName, "r");
    if (file == nullptr) {
        ReportFileOpenFailure("load-facts", fileName);
        return 0;
    }
    // The result at the end is read from this flag, so an error left from earlier work must not
    // count against this load.
    FlagEvaluationError(0);
    {
        DirectFile direct(file, false);
        struct scanToken token;
        EXPRESSION *call;
        // A null call ends the loop both at the end of the input and after a bad fact; only the
        // error flag tells the two apart.
        while ((call = ReadFactForLoad(file, &token)) != nullptr) {
            // The token read after a fact without a certainty factor stands
            // pushed back in the scanner, which serves every input: it is
            // kept aside while the fact is asserted, so that a load or an
            // assert-string run by the fact's values neither reads nor drops it.
            bool ahead = call->argList->argList == nullptr;
            if (ahead) ScanToken((const char *)file, &token);
            DATA_OBJECT result;
            // The value of the call is not looked at. An assertion that answers FALSE without
            // raising the error flag does not end the load.
            ComputeExpressionValue(call, &result);
            FreeExpressionTree(call);
            // A fact that was read but could not be made ends the load.
            if (EvaluationErrorFlag) {
                ReportLoadFactsError();
                break;
            }
            if (ahead) PushBackToken(&token);
        }
    }
    std::fclose(file);
    // A token still pushed back belongs to the file just closed and would otherwise be handed to
    // the next input scanned.
    DropPushedBackToken();
    return EvaluationErrorFlag ? 0 : 1;
}

// Reads one fact and returns it as an assert call that the caller must free. Returns nullptr
// without raising the flag when the next token opens no fact, as at the end of the file, and with
// the flag raised when the fact cannot be used.
EXPRESSION *ReadFactForLoad(FILE *file, struct scanToken *token)
{
    const char *input = (const char *)file;
    ScanToken(input, token);
    if (token->type != LEFT_PAREN) return nullptr;
    int error;
    EXPRESSION *fact = ParseRhsFact(input, token, &error, 1, 0, 1, RIGHT_PAREN);
    if (error) {
        ReportLoadFactsError();
        return nullptr;
    }
    // A fact in a file stands outside any rule or function that could bind a variable, so one that
    // uses variables is refused and its tree freed.
    if (ExpressionUsesVariables(fact, 1)) {
        FreeExpressionTree(fact);
        ReportLoadFactsError();
        return nullptr;
    }
    // Wrapping the fact in a call lets the load loop evaluate it through AssertCommand, with the
    // same checks as a typed assert.
    EXPRESSION *call = NewExpressionNode(FUNCTION_CALL, LookupFunction("assert"));
    call->argList = fact;
    return call;
}

// Frees the call node it is given and returns the parsed facts in its place, so the caller must go
// on with the result and not with the old node.
EXPRESSION *ParseAssertCall(EXPRESSION *call, const char *logicalName)
{
    FreeExpressionTree(call);
    AppendPrettyPrintText(" ");
    RaisePrettyPrintIndent(8);
    struct scanToken token;
    int error;
    EXPRESSION *facts = ParseAssertList(logicalName, &token, &error, 1, 1, "assert command");
    // Undoes the indent on the error path as well, as no return stands between the two changes.
    LowerPrettyPrintIndent(8);
    return facts;
}

// The first two characters of a restriction agree with the count check inside the command: "11"
// with exactly one, "*4" with no more than four, "1*" with at least one. A change to one needs the
// same change to the other.
void SetupFactCommands(void)
{
    RegisterRestrictedFunction("facts", 'v', NELKO_FN(FactsCommand), "FactsCommand", "*4iu");
    RegisterRestrictedFunction("assert", 'u', NELKO_FN(AssertCommand), "AssertCommand", nullptr);
    RegisterRestrictedFunction("retract", 'v', NELKO_FN(RetractCommand), "RetractCommand", "1*z");
    RegisterRestrictedFunction("assert-string", 'u', NELKO_FN(AssertStringFunction), "AssertStringFunction",
                               "11s");
    RegisterRestrictedFunction("str-assert", 'u', NELKO_FN(AssertStringFunction), "AssertStringFunction", "11s");
    RegisterRestrictedFunction("get-fact-duplication", 'b', NELKO_FN(GetFactDuplicationCommand),
                               "GetFactDuplicationCommand", "00");
    RegisterRestrictedFunction("set-fact-duplication", 'b', NELKO_FN(SetFactDuplicationCommand),
                               "SetFactDuplicationCommand", "11");
    RegisterRestrictedFunction("save-facts", 'b', NELKO_FN(SaveFactsCommand), "SaveFactsCommand", "1*wk");
    RegisterRestrictedFunction("load-facts", 'b', NELKO_FN(LoadFactsCommand), "LoadFactsCommand", "11k");
    RegisterRestrictedFunction("fact-index", 'l', NELKO_FN(FactIndexFunction), "FactIndexFunction", "11y");
    // The arguments of assert are facts, not ordinary expressions, so its calls need a parser of
    // their own.
    AttachFunctionParser("assert", ParseAssertCall);
    SetFunctionExpansionFlags("assert", 0, 0);
}
