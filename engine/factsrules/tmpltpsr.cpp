// tmpltpsr.cpp: the deftemplate parser: the heading, the hand-over of a
// fuzzy template's body, slot definitions and their attributes, and the
// pretty form that puts each slot on a line of its own.
#include "tmpltpsr.h"

#include <cstring>

#include "bload.h"
#include "commline.h"
#include "cstrcpsr.h"
#include "cstrnchk.h"
#include "cstrnpsr.h"
#include "cstrnutl.h"
#include "default.h"
#include "expressn.h"
#include "factmngr.h"
#include "fuzzylv.h"
#include "memalloc.h"
#include "pattern.h"
#include "pprint.h"
#include "prntutil.h"

int DeftemplateParseError = 0;

namespace {

bool SymbolIs(const struct scanToken &token, const char *text)
{
    return (token.type == SYMBOL) && (std::strcmp(ValueToString(token.value), text) == 0);
}

// Replaces the text of the token just read by the same text after a lead.
void RewriteLastToken(const char *lead, const struct scanToken &token)
{
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(lead);
    AppendPrettyPrintText(token.printForm);
}

void *FindDeftemplate(const char *name) { return LookupDeftemplate(name); }

struct templateSlot *NewSlot(SYMBOL_HN *name, int multislot)
{
    struct templateSlot *slot = NewPoolRecord(templateSlot);
    slot->slotName = name;
    slot->multislot = multislot ? 1 : 0;
    slot->noDefault = 0;
    slot->defaultPresent = 0;
    slot->defaultDynamic = 0;
    slot->constraints = NewConstraintRecord();
    if (multislot) slot->constraints->allowsMultifields = 1;
    slot->defaultList = nullptr;
    slot->next = nullptr;
    return slot;
}

// The default attribute "default" or "default-dynamic" after its word.
bool ParseSlotDefault(const char *logicalName, struct templateSlot *slot, bool dynamic, bool *defaultSeen)
{
    if (*defaultSeen) {
        ReportAlreadyParsed("default attribute", nullptr);
        return false;
    }
    *defaultSeen = true;
    slot->noDefault = 0;
    slot->defaultPresent = dynamic ? 0 : 1;
    slot->defaultDynamic = dynamic ? 1 : 0;
    int noneGiven, deriveGiven, error;
    EXPRESSION *defaults = ParseDefaultAttribute(logicalName, slot->multislot, dynamic, 1, &noneGiven,
                                                 &deriveGiven, &error);
    if (error) return false;
    if (deriveGiven) {
        slot->defaultPresent = 0;
    } else if (noneGiven) {
        slot->noDefault = 1;
        slot->defaultPresent = 0;
    }
    slot->defaultList = defaults;
    return true;
}

// The defaults of a slot against its constraints, as static checking asks.
bool DefaultsMeetConstraints(struct templateSlot *slot)
{
    if (!slot->defaultPresent && !slot->defaultDynamic) return true;
    int violation = CheckArgumentChainConstraints(slot->defaultList, slot->constraints);
    if ((violation == NO_VIOLATION) || !StaticCheckingEnabled()) return true;
    ReportConstraintViolation("An expression",
                              slot->defaultDynamic ? "the default-dynamic attribute" : "the default attribute",
                              0, 0, ValueToString(slot->slotName), 0, violation, slot->constraints, 1);
    return false;
}

} // namespace

int ParseDeftemplateConstruct(const char *logicalName)
{
    // A slot's static default may build another deftemplate while this one
    // is read: that parse leaves this one's error flag as it found it, so
    // its failure does not fail this template too.
    struct ParseErrorScope {
        int outer = DeftemplateParseError;
        ~ParseErrorScope() { DeftemplateParseError = outer; }
    } parseError;
    DeftemplateParseError = 0;
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    // Slot lines are indented by three; action lists inside default values
    // are indented from there, whatever construct was parsed before.
    SetPrettyPrintIndent(3);
    AppendPrettyPrintText("(deftemplate ");
    if (BinaryImageLoaded()) {
        PrintBinaryLoadInEffectError("deftemplate");
        return 1;
    }
    DeletedTemplateWatchFlags = 0;

    struct scanToken token;
    SYMBOL_HN *name = ParseConstructHeading(logicalName, &token, "deftemplate", FindDeftemplate,
                                            DeleteDeftemplate, "%", 1, 1, 1);
    if (name == nullptr) return 1;
    // The watch bit of the template this one replaces. A template built or
    // deleted while the slots are read (by a static default's or a
    // modifier's call) sets the flag for itself: it is not replaced here.
    short replacedWatch = DeletedTemplateWatchFlags;
    if (IsReservedPatternKeyword(ValueToString(name), "deftemplate")) {
        ReportReservedPatternKeyword(ValueToString(name), "a deftemplate name");
        return 1;
    }

    struct templateSlot *slots = nullptr;
    struct fuzzyLv *variable = nullptr;
    if ((token.type == FLOAT) || (token.type == INTEGER)) {
        variable = ParseFuzzyDeftemplate(logicalName, &token, &DeftemplateParseError);
    } else {
        slots = ParseTemplateSlots(logicalName, &token);
    }
    if (DeftemplateParseError) return 1;

    // A slot default or a modifier's trial call may have built a template of
    // this name meanwhile: it is redefined like any other, or, in use, the
    // new one is refused, so one module never holds two of one name.
    void *built = FindDeftemplate(ValueToString(name));
    if ((built != nullptr) && !DeleteDeftemplate(built)) {
        ReportCannotRedefine("deftemplate", ValueToString(name));
        FreeTemplateSlots(slots);
        InstallFuzzyLv(variable);
        RemoveFuzzyLv(variable);
        return 1;
    }
    if (built != nullptr) replacedWatch |= DeletedTemplateWatchFlags;
    DeletedTemplateWatchFlags = replacedWatch;

    struct deftemplate *deftemplate = NewPoolRecord(deftemplate);
    PrepareConstructHeader("deftemplate", &deftemplate->header, name);
    deftemplate->slotList = slots;
    deftemplate->fuzzyLv = variable;
    deftemplate->implied = 0;
    deftemplate->busyCount = 0;
    deftemplate->watch = 0;
    deftemplate->inScope = 1;
    deftemplate->patternNetwork = nullptr;
    uint32_t count = 0;
    for (struct templateSlot *slot = slots; slot != nullptr; slot = slot->next) count++;
    deftemplate->numberOfSlots = (variable != nullptr) ? 1 : count;
    deftemplate->header.prettyForm = GetMemoryConservation() ? nullptr : DuplicatePrettyPrintText();
    if ((DeletedTemplateWatchFlags & 1) || FactsWatched()) deftemplate->watch = 1;
    AppendConstructToModule(&deftemplate->header);
    RetainDeftemplateParts(deftemplate);
    return 0;
}

namespace {

// A later slot's static default is evaluated while the slots read before it
// are not yet installed: the constructs their defaults name are held busy
// meanwhile, as a command holds those it names, so that the evaluation can
// neither delete them nor clear.
bool HoldSlotDefault(struct templateSlot *slot, bool holding)
{
    if (!RetainExpressionConstructs(slot->defaultList) || holding) return holding;
    CountConstructHolder(1);
    return true;
}

void LetGoOfSlotDefaults(struct templateSlot *slots, bool holding)
{
    if (!holding) return;
    for (struct templateSlot *slot = slots; slot != nullptr; slot = slot->next)
        ReleaseExpressionConstructs(slot->defaultList);
    CountConstructHolder(-1);
}

} // namespace

struct templateSlot *ParseTemplateSlots(const char *logicalName, struct scanToken *token)
{
    struct templateSlot *first = nullptr, *last = nullptr;
    bool holding = false;
    while (token->type != RIGHT_PAREN) {
        bool opened = token->type == LEFT_PAREN;
        if (opened) ScanToken(logicalName, token);
        if (!opened || (token->type != SYMBOL)) {
            ReportSyntaxError("deftemplate");
            LetGoOfSlotDefaults(first, holding);
            FreeTemplateSlots(first);
            DeftemplateParseError = 1;
            return nullptr;
        }
        struct templateSlot *slot = ParseTemplateSlot(logicalName, token, first);
        if (DeftemplateParseError) {
            FreeTemplateSlots(slot);
            LetGoOfSlotDefaults(first, holding);
            FreeTemplateSlots(first);
            return nullptr;
        }
        holding = HoldSlotDefault(slot, holding);
        if (last == nullptr) first = slot;
        else last->next = slot;
        last = slot;
        ScanToken(logicalName, token);
        if (token->type != RIGHT_PAREN) RewriteLastToken("\n   ", *token);
    }
    LetGoOfSlotDefaults(first, holding);
    AppendPrettyPrintText("\n");
    return first;
}

struct templateSlot *ParseTemplateSlot(const char *logicalName, struct scanToken *token,
                                       struct templateSlot *slotsSoFar)
{
    bool multislot = SymbolIs(*token, "multifield") || SymbolIs(*token, "multislot");
    if (!multislot && !SymbolIs(*token, "field") && !SymbolIs(*token, "slot")) {
        ReportSyntaxError("deftemplate");
        DeftemplateParseError = 1;
        return nullptr;
    }
    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    if (token->type != SYMBOL) {
        ReportSyntaxError("deftemplate");
        DeftemplateParseError = 1;
        return nullptr;
    }
    auto *name = static_cast<SYMBOL_HN *>(token->value);
    for (struct templateSlot *slot = slotsSoFar; slot != nullptr; slot = slot->next) {
        if (slot->slotName == name) {
            ReportAlreadyParsed("slot ", ValueToString(name));
            DeftemplateParseError = 1;
            return nullptr;
        }
    }
    struct templateSlot *slot = ParseSlotAttributes(logicalName, name, multislot, token);
    if (slot == nullptr) {
        DeftemplateParseError = 1;
        return nullptr;
    }
    if (!CheckConstraintAttributeConflicts(slot->constraints) || !DefaultsMeetConstraints(slot)) {
        FreeTemplateSlots(slot);
        DeftemplateParseError = 1;
        return nullptr;
    }
    return slot;
}

struct templateSlot *ParseSlotAttributes(const char *logicalName, SYMBOL_HN *slotName, int multislot,
                                         struct scanToken *token)
{
    struct templateSlot *slot = NewSlot(slotName, multislot);
    struct attributeParseFlags flags;
    ResetConstraintParseFlags(&flags);
    bool defaultSeen = false;
    auto fail = [slot]() -> struct templateSlot * {
        FreeTemplateSlots(slot);
        DeftemplateParseError = 1;
        return nullptr;
    };

    for (ScanToken(logicalName, token); token->type != RIGHT_PAREN; ScanToken(logicalName, token)) {
        RewriteLastToken(" ", *token);
        bool opened = token->type == LEFT_PAREN;
        if (opened) ScanToken(logicalName, token);
        if (!opened || (token->type != SYMBOL)) {
            ReportSyntaxError("deftemplate");
            return fail();
        }
        const char *word = ValueToString(token->value);
        if (IsConstraintAttributeName(word)) {
            if (!ParseConstraintAttribute(logicalName, word, slot->constraints, &flags, multislot))
                return fail();
        } else if (SymbolIs(*token, "default") || SymbolIs(*token, "default-dynamic")) {
            if (!ParseSlotDefault(logicalName, slot, SymbolIs(*token, "default-dynamic"), &defaultSeen))
                return fail();
        } else {
            ReportSyntaxError("slot attributes");
            return fail();
        }
    }
    return slot;
}
