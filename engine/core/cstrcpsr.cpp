// cstrcpsr.cpp: construct loading: reading constructs from a file or any
// logical name, handing each to its kind's parser with error recovery, the
// shared parse of a construct's heading, and the construct lists of modules.
#include "cstrcpsr.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "commline.h"
#include "constrct.h"
#include "evaluatn.h"
#include "exprnpsr.h"
#include "moduldef.h"
#include "modulpsr.h"
#include "modulutl.h"
#include "pprint.h"
#include "prcdrpsr.h"
#include "prntutil.h"
#include "router.h"
#include "sysdep.h"

namespace {

// Keeps the direct load file of an outer load while a nested one runs.
class DirectLoadFile
{
  public:
    explicit DirectLoadFile(FILE *file) : outer_(GetDirectLoadFile()) { SetDirectLoadFile(file); }
    ~DirectLoadFile() { SetDirectLoadFile(outer_); }
    DirectLoadFile(const DirectLoadFile &) = delete;
    DirectLoadFile &operator=(const DirectLoadFile &) = delete;

  private:
    FILE *outer_;
};

void ReportMissingName(const char *kindName)
{
    WriteErrorHeader("CSTRCPSR", 2, 1);
    WriteToLogicalName(LN_WERROR, "Missing name for ");
    WriteToLogicalName(LN_WERROR, kindName);
    WriteToLogicalName(LN_WERROR, " construct\n");
}


// Replaces the text of the last append (the token just read) by a new text.
void ReplaceLastPrettyPrintText(const std::string &text)
{
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(text.c_str());
}

} // namespace

void ReportCannotRedefine(const char *kindName, const char *name)
{
    WriteErrorHeader("CSTRCPSR", 4, 1);
    WriteToLogicalName(LN_WERROR, "Cannot redefine ");
    WriteToLogicalName(LN_WERROR, kindName);
    WriteToLogicalName(LN_WERROR, " ");
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, " while it is in use.\n");
}

int LoadConstructFile(const char *fileName)
{
    FILE *file = SystemOpenFile(fileName, "r");
    if (file == nullptr) return 0;
    int result;
    {
        DirectLoadFile direct(file);
        result = LoadConstructsFromSource((const char *)file);
    }
    std::fclose(file);
    return result ? 1 : -1;
}

int ComputeConstructValue(struct expr *expression, DATA_OBJECT *value)
{
    int saving = GetPrettyPrintSaving();
    SetPrettyPrintSaving(0);
    struct defmodule *module = QueryCurrentModule();
    uint32_t clears = ClearCount();
    // Evaluated as a command is: the constructs the expression calls or reads
    // are held meanwhile, so the expression cannot delete them (or clear)
    // under its own later calls and under the construct that keeps it.
    int failed = EvaluateCommandExpression(expression, value);
    // The expression may have made another module current (a module-qualified
    // build, set-current-module): the construct being parsed stays in its own.
    if (ClearCount() == clears) SetCurrentModule(module);
    SetPrettyPrintSaving(saving);
    return failed;
}

int LoadConstructsFromSource(const char *logicalName)
{
    int noErrors = 1;
    if (EvaluationDepth == 0) SetHaltFlag(0);
    FlagEvaluationError(0);

    // A load run while another construct is parsed keeps that one's text apart.
    struct prettyPrintBuffer *outer = SetPrettyPrintBufferAside();
    DeferImportChecks();
    struct scanToken token;
    ScanToken(logicalName, &token);
    int found = SeekConstructStart(logicalName, &token, 0, &noErrors);
    while (found && !HaltFlag) {
        ClearPrettyPrintText();
        int result = ParseConstructByKind(ValueToString(token.value), logicalName);
        if (result == 1) {
            WriteToLogicalName(LN_WERROR, "\nERROR:\n");
            WriteLongText(LN_WERROR, GetPrettyPrintText());
            WriteToLogicalName(LN_WERROR, "\n");
            noErrors = 0;
            ScanToken(logicalName, &token);
            found = SeekConstructStart(logicalName, &token, 1, &noErrors);
        } else {
            ScanToken(logicalName, &token);
            found = SeekConstructStart(logicalName, &token, 0, &noErrors);
        }
    }
    if (!EndDeferredImportChecks()) noErrors = 0;
    if (!CompilationsWatched() && EchoWhileLoading()) WriteToLogicalName(LN_WDIALOG, "\n");
    RestorePrettyPrintBuffer(outer);
    return noErrors;
}

int ParseConstructByKind(const char *keyword, const char *logicalName)
{
    struct constructKind *kind = LookupConstructKind(keyword);
    if (kind == nullptr) return -1;

    short haltBefore = HaltFlag;
    FlagEvaluationError(0);
    SetHaltFlag(0);
    // A construct built by a call that runs while another construct's body
    // is read (a fuzzy modifier's deffunction in an assert of a rule's
    // actions) starts from an empty bind-name list and gives that body its
    // own names back.
    struct bindNameNode *enclosingNames = GetBindNameList();
    SetBindNameList(nullptr);
    PushReturnBreakContext();
    ReturnAllowed = 0;
    BreakAllowed = 0;

    EvaluationDepth++;
    int result = kind->parse(logicalName);
    EvaluationDepth--;

    PopReturnBreakContext();
    FlushBindNameList();
    SetBindNameList(enclosingNames);
    SetPrettyPrintSaving(0);
    SetHaltFlag(haltBefore);
    return result;
}

int SeekConstructStart(const char *logicalName, struct scanToken *token, int errorsReported,
                       int *noErrors)
{
    bool afterParenthesis = false;
    bool reported = errorsReported != 0;
    while (token->type != END_OF_INPUT) {
        if (token->type == LEFT_PAREN) {
            afterParenthesis = true;
        } else if (afterParenthesis && (token->type == SYMBOL) &&
                   (LookupConstructKind(ValueToString(token->value)) != nullptr)) {
            return 1;
        } else {
            if (!reported) {
                WriteErrorHeader("CSTRCPSR", 1, 1);
                WriteToLogicalName(LN_WERROR, "Expected the beginning of a construct.\n");
                *noErrors = 0;
                reported = true;
            }
            afterParenthesis = false;
        }
        ScanToken(logicalName, token);
    }
    return 0;
}

SYMBOL_HN *ParseConstructHeading(const char *logicalName, struct scanToken *token,
                                 const char *kindName, CONSTRUCT_FINDER find,
                                 CONSTRUCT_DELETER deleteConstruct, const char *progressText,
                                 int fullMessage, int commentAllowed, int moduleSpecifierAllowed)
{
    ScanToken(logicalName, token);
    if (token->type != SYMBOL) {
        ReportMissingName(kindName);
        return nullptr;
    }

    SYMBOL_HN *name = (SYMBOL_HN *)token->value;
    const char *text = ValueToString(name);
    unsigned position = ScopeSeparatorPosition(text);
    // A module named with a final ":" would give its constructs names such
    // as M:::t, whose first "::" splits off the module M instead.
    if ((!moduleSpecifierAllowed) && (text[0] != '\0') && (text[std::strlen(text) - 1] == ':')) {
        ReportSyntaxError("module specifier");
        return nullptr;
    }
    struct defmodule *module;
    if (position != 0) {
        if (!moduleSpecifierAllowed) {
            ReportSyntaxError("module specifier");
            return nullptr;
        }
        SYMBOL_HN *modulePart = ModulePartOfName(position, text);
        SYMBOL_HN *constructPart = ConstructPartOfName(position, text);
        // A name that itself holds "::" could never be found again: every
        // look-up reads its first part as a module, so a redefinition would
        // add a second construct of the same name.
        if ((modulePart == nullptr) || (constructPart == nullptr) ||
            (ScopeSeparatorPosition(ValueToString(constructPart)) != 0)) {
            ReportSyntaxError("construct name");
            return nullptr;
        }
        module = LookupDefmodule(ValueToString(modulePart));
        if (module == nullptr) {
            ReportCannotFind("defmodule", ValueToString(modulePart));
            return nullptr;
        }
        SetCurrentModule(module);
        name = constructPart;
    } else {
        module = QueryCurrentModule();
    }
    if (moduleSpecifierAllowed) {
        ReplaceLastPrettyPrintText(std::string(NameOfDefmodule(module)) + "::" + ValueToString(name));
    }

    if (DetectImportExportConflict(kindName, module, ValueToString(name))) {
        ReportImportExportConflict(kindName, ValueToString(name), nullptr, nullptr);
        return nullptr;
    }

    bool redefining = false;
    if (find != nullptr) {
        void *existing = find(ValueToString(name));
        if (existing != nullptr) {
            redefining = true;
            if ((deleteConstruct != nullptr) && !deleteConstruct(existing)) {
                ReportCannotRedefine(kindName, ValueToString(name));
                return nullptr;
            }
        }
    }

    if (EchoWhileLoading()) {
        if (CompilationsWatched()) {
            WriteToLogicalName(LN_WDIALOG, redefining ? "Redefining " : "Defining ");
            WriteToLogicalName(LN_WDIALOG, kindName);
            WriteToLogicalName(LN_WDIALOG, ": ");
            WriteToLogicalName(LN_WDIALOG, ValueToString(name));
            WriteToLogicalName(LN_WDIALOG, fullMessage ? "\n" : " ");
        } else {
            WriteToLogicalName(LN_WDIALOG, progressText);
        }
    }

    ScanToken(logicalName, token);
    if ((token->type == STRING) && commentAllowed) {
        ReplaceLastPrettyPrintText(std::string(" ") + token->printForm);
        ScanToken(logicalName, token);
    }
    if (token->type != RIGHT_PAREN) ReplaceLastPrettyPrintText(std::string("\n   ") + token->printForm);
    return name;
}

void ReportImportExportConflict(const char *kindName, const char *name, const char *otherKindName,
                                const char *otherName)
{
    WriteErrorHeader("CSTRCPSR", 3, 1);
    WriteToLogicalName(LN_WERROR, "Cannot define ");
    WriteToLogicalName(LN_WERROR, kindName);
    WriteToLogicalName(LN_WERROR, " ");
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, " because of an import/export conflict");
    if (otherKindName != nullptr) {
        WriteToLogicalName(LN_WERROR, " caused by the ");
        WriteToLogicalName(LN_WERROR, otherKindName);
        WriteToLogicalName(LN_WERROR, " ");
        WriteToLogicalName(LN_WERROR, otherName);
    }
    WriteToLogicalName(LN_WERROR, ".\n");
}

void AppendConstructToModule(struct constructBase *header)
{
    struct defmoduleItemHeader *list = header->moduleItem;
    header->next = nullptr;
    if (list->lastItem == nullptr) list->firstItem = header;
    else list->lastItem->next = header;
    list->lastItem = header;
    IndexConstructName(header);
}

void UnlinkConstructFromModule(struct constructBase *header)
{
    struct defmoduleItemHeader *list = header->moduleItem;
    struct constructBase *previous = nullptr;
    for (struct constructBase *construct = list->firstItem; construct != nullptr;
         construct = construct->next) {
        if (construct == header) {
            if (previous == nullptr) list->firstItem = construct->next;
            else previous->next = construct->next;
            if (list->lastItem == construct) list->lastItem = previous;
            UnindexConstructName(header);
            return;
        }
        previous = construct;
    }
    ReportInternalError("CSTRCPSR", 1);
    TerminateEngine(2);
}
