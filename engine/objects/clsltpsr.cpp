// clsltpsr.cpp: the slots of a defclass: the class-level facets, the
// constraint facets read by the core's attribute parser, the facets a
// composite slot takes over from the nearest superclass slot of its name,
// the checks of facets against each other, and the slot's default: static
// defaults are evaluated (or derived from the constraints) once, here;
// dynamic ones are kept as packed expressions (errors CLSLTPSR).
#include "clsltpsr.h"

#include <cstring>
#include <string>

#include "classfun.h"
#include "classini.h"
#include "constrct.h"
#include "cstrnchk.h"
#include "cstrnpsr.h"
#include "cstrnutl.h"
#include "default.h"
#include "insfun.h"
#include "memalloc.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"

namespace {

// The facets given for the slot in hand, by bit number.
enum FacetBit : unsigned {
    // These are shift counts, not masks. A slot with (storage shared) and (default 5) ends up with
    // bits 0 and 6 set, that is 1 + 64 = 65.
    STORAGE_BIT = 0,
    FIELD_COUNT_BIT = 1,
    ACCESS_BIT = 2,
    PROPAGATION_BIT = 3,
    SOURCE_BIT = 4,
    MATCH_BIT = 5,
    DEFAULT_BIT = 6,
    // Set together with DEFAULT_BIT: default-dynamic marks both, plain default only the other.
    DYNAMIC_DEFAULT_BIT = 7,
    VISIBILITY_BIT = 8,
    CREATE_ACCESSOR_BIT = 9,
    OVERRIDE_BIT = 10
};

bool Given(unsigned given, FacetBit bit) { return (given & (1u << bit)) != 0; }

// The results of ParseSlotFacet besides the three value texts.
constexpr int FACET_VARIABLE = 3;
// The special results lie outside 0 to 2, so they cannot be taken for the position of a value
// text.
constexpr int FACET_SYMBOL = 4;
constexpr int FACET_ERROR = -1;

void ReportSlotError(int number, bool newlineFirst, const char *text)
{
    WriteErrorHeader("CLSLTPSR", number, newlineFirst ? 1 : 0);
    WriteToLogicalName(LN_WERROR, text);
}

void ReportFacetAgain(const char *facet)
{
    WriteErrorHeader("CLSLTPSR", 2, 0);
    WriteToLogicalName(LN_WERROR, facet);
    WriteToLogicalName(LN_WERROR, " facet already specified.\n");
}

bool TokenIsSymbol(const struct scanToken &token, const char *text)
{
    return (token.type == SYMBOL) && (std::strcmp(ValueToString(token.value), text) == 0);
}

// Reads "value)" of a facet: 0, 1 or 2 for the value texts, FACET_VARIABLE
// for the variable ?name, FACET_SYMBOL for any symbol when out is given.
int ParseSlotFacet(const char *logicalName, unsigned *given, const char *facet, FacetBit bit,
                   const char *value0, const char *value1, const char *value2, const char *variable,
                   SYMBOL_HN **out)
{
    // The bit is set as soon as the facet is met, so a second one is refused before its value is
    // read.
    if (Given(*given, bit)) {
        ReportFacetAgain(facet);
        return FACET_ERROR;
    }
    *given |= 1u << bit;
    AppendPrettyPrintText(" ");

    struct scanToken token;
    ScanToken(logicalName, &token);
    // Starts as the error, so a token that matches nothing, such as a variable where none is
    // allowed, ends in the one report below.
    int result = FACET_ERROR;
    if (token.type == SF_VARIABLE) {
        if ((variable != nullptr) && (std::strcmp(ValueToString(token.value), variable) == 0))
            result = FACET_VARIABLE;
    } else if (token.type == SYMBOL) {
        // With out given the value texts are not looked at, which is why the override-message call
        // may pass null for them. No reference is counted here; that is left to the caller.
        if (out != nullptr) {
            *out = (SYMBOL_HN *)token.value;
            result = FACET_SYMBOL;
        } else if (TokenIsSymbol(token, value0)) {
            result = 0;
        } else if (TokenIsSymbol(token, value1)) {
            result = 1;
        } else if ((value2 != nullptr) && TokenIsSymbol(token, value2)) {
            result = 2;
        }
    }
    if (result == FACET_ERROR) {
        ReportSyntaxError("slot facet");
        return FACET_ERROR;
    }
    ScanToken(logicalName, &token);
    if (token.type != RIGHT_PAREN) {
        ReportSyntaxError("slot facet");
        return FACET_ERROR;
    }
    return result;
}

// Handles default and default-dynamic alike. The expression is only packed and stored here;
// EvaluateSlotDefault deals with it once all facets are known, because the field count and the
// constraints may come later in the text.
bool ParseDefaultFacet(const char *logicalName, unsigned *given, SLOT_DESC *slot)
{
    if (Given(*given, DEFAULT_BIT)) {
        ReportSlotError(2, false, "default facet already specified.\n");
        return false;
    }
    *given |= 1u << DEFAULT_BIT;
    int none, derive, error;
    EXPRESSION *chain = ParseDefaultAttribute(logicalName, 1, Given(*given, DYNAMIC_DEFAULT_BIT), 0,
                                              &none, &derive, &error);
    if (error) return false;
    // Having no default counts as a given default, so a composite slot does not take over one from
    // its superclass.
    if (none) {
        slot->noDefault = 1;
        slot->defaultGiven = 1;
        return true;
    }
    // Clearing the bit leaves the slot as if no default had been written: a composite slot may
    // still take over a superclass default, and otherwise the value is derived from the
    // constraints.
    if (derive) {
        *given &= ~(1u << DEFAULT_BIT);
        return true;
    }
    // The tree is freed once it is flattened, and the atoms of the packed copy are counted up so
    // that they outlast the parse. Whoever frees the packed form must release them first.
    EXPRESSION *packed = FlattenExpression(chain);
    FreeExpressionTree(chain);
    RetainExpressionAtoms(packed);
    slot->defaultValue = packed;
    slot->defaultGiven = 1;
    return true;
}

// Applies one class-level facet; false after an error.
bool ParseClassFacet(const char *logicalName, const char *facet, unsigned *given, SLOT_DESC *slot)
{
    int value;
    if (std::strcmp(facet, "storage") == 0) {
        value = ParseSlotFacet(logicalName, given, facet, STORAGE_BIT, "local", "shared", nullptr,
                               nullptr, nullptr);
        if (value == FACET_ERROR) return false;
        slot->sharedStorage = (unsigned)value;
    } else if (std::strcmp(facet, "access") == 0) {
        value = ParseSlotFacet(logicalName, given, facet, ACCESS_BIT, "read-write", "read-only",
                               "initialize-only", nullptr, nullptr);
        if (value == FACET_ERROR) return false;
        // The two restrictions have separate flags, and read-write sets neither.
        if (value == 1) slot->readOnly = 1;
        if (value == 2) slot->initializeOnly = 1;
    } else if (std::strcmp(facet, "propagation") == 0) {
        value = ParseSlotFacet(logicalName, given, facet, PROPAGATION_BIT, "inherit", "no-inherit",
                               nullptr, nullptr, nullptr);
        if (value == FACET_ERROR) return false;
        slot->noInherit = (unsigned)value;
    } else if (std::strcmp(facet, "source") == 0) {
        value = ParseSlotFacet(logicalName, given, facet, SOURCE_BIT, "exclusive", "composite",
                               nullptr, nullptr, nullptr);
        if (value == FACET_ERROR) return false;
        slot->compositeSource = (unsigned)value;
    } else if (std::strcmp(facet, "pattern-match") == 0) {
        value = ParseSlotFacet(logicalName, given, facet, MATCH_BIT, "non-reactive", "reactive",
                               nullptr, nullptr, nullptr);
        if (value == FACET_ERROR) return false;
        slot->reactiveSlot = (unsigned)value;
    } else if (std::strcmp(facet, "visibility") == 0) {
        value = ParseSlotFacet(logicalName, given, facet, VISIBILITY_BIT, "private", "public",
                               nullptr, nullptr, nullptr);
        if (value == FACET_ERROR) return false;
        slot->publicSlot = (unsigned)value;
    } else if (std::strcmp(facet, "create-accessor") == 0) {
        value = ParseSlotFacet(logicalName, given, facet, CREATE_ACCESSOR_BIT, "read", "write",
                               "read-write", "NONE", nullptr);
        if (value == FACET_ERROR) return false;
        // "read-write" gives 2 and so sets both flags; ?NONE gives FACET_VARIABLE, which is 3, and
        // clears both.
        slot->readAccessor = (unsigned)((value == 0) || (value == 2));
        slot->writeAccessor = (unsigned)((value == 1) || (value == 2));
    } else {
        SYMBOL_HN *message = nullptr;
        value = ParseSlotFacet(logicalName, given, facet, OVERRIDE_BIT, nullptr, nullptr, nullptr,
                               "DEFAULT", &message);
        if (value == FACET_ERROR) return false;
        // ?DEFAULT keeps the put-handler name set by NewSlotDescriptor but still counts as given,
        // so a composite slot does not take over another message.
        if (value == FACET_SYMBOL) {
            DropSymbolReference(slot->overrideMessage);
            slot->overrideMessage = message;
            message->count++;
        }
        slot->overrideGiven = 1;
    }
    return true;
}

// ParseClassFacet treats a name from this list that has no branch of its own as override-message,
// so a name added here needs a branch there too.
bool IsClassFacetName(const char *name)
{
    static const char *const names[] = {"access",         "storage",    "propagation",
                                        "source",         "pattern-match", "visibility",
                                        "create-accessor", "override-message"};
    for (const char *each : names) {
        if (std::strcmp(name, each) == 0) return true;
    }
    return false;
}

// Reads the facets from the current token on to the slot's ")".
bool ParseFacets(const char *logicalName, struct scanToken *token, unsigned *given,
                 struct attributeParseFlags *constraintFlags, SLOT_DESC *slot)
{
    while (token->type == LEFT_PAREN) {
        UndoPrettyPrintAppend();
        PrettyPrintNewLine();
        AppendPrettyPrintText("(");
        ScanToken(logicalName, token);
        if (token->type != SYMBOL) {
            ReportSyntaxError("defclass slot");
            return false;
        }
        const char *facet = ValueToString(token->value);
        bool ok;
        if (std::strcmp(facet, "default") == 0) {
            ok = ParseDefaultFacet(logicalName, given, slot);
        } else if (std::strcmp(facet, "default-dynamic") == 0) {
            *given |= 1u << DYNAMIC_DEFAULT_BIT;
            // The dynamic bit has to be set before this call, which hands it on to the expression
            // parser.
            ok = ParseDefaultFacet(logicalName, given, slot);
        } else if (IsClassFacetName(facet)) {
            ok = ParseClassFacet(logicalName, facet, given, slot);
        } else if (IsConstraintAttributeName(facet)) {
            ok = ParseConstraintAttribute(logicalName, facet, slot->constraint, constraintFlags, 1) != 0;
        } else {
            ReportSyntaxError("defclass slot");
            ok = false;
        }
        if (!ok) return false;
        // Reads the token after the facet's own closing parenthesis: "(" starts another facet and
        // ")" ends the slot.
        ScanToken(logicalName, token);
    }
    if (token->type != RIGHT_PAREN) {
        ReportSyntaxError("defclass slot");
        return false;
    }
    return true;
}

// Takes the facets this composite slot leaves unspecified from the nearest
// superclass slot of its name that may be inherited; true when the slot's
// default then is that slot's dynamic default.
bool InheritCompositeFacets(SLOT_DESC *slot, CLASS_LINK_ARRAY *precedence, unsigned given,
                            struct attributeParseFlags *constraintFlags)
{
    SLOT_DESC *source = nullptr;
    // The list runs from the nearest superclass outwards, with entry 0 left for the new class. A
    // slot marked no-inherit is passed over and the search goes on to the farther classes.
    for (uint32_t i = 1; (i < precedence->classCount) && (source == nullptr); i++) {
        SLOT_DESC *candidate = FindOwnSlot(precedence->classArray[i], slot->slotName->name);
        if ((candidate != nullptr) && !candidate->noInherit) source = candidate;
    }
    if (source == nullptr) return false;

    bool dynamicTaken = false;
    // Taken as a whole: the dynamic flag, the lack of a default and the value belong together, and
    // none of them is touched when the slot gave its own default.
    if (!slot->defaultGiven && source->defaultGiven) {
        slot->dynamicDefault = source->dynamicDefault;
        slot->noDefault = source->noDefault;
        slot->defaultGiven = 1;
        if (source->defaultValue != nullptr) {
            if (source->dynamicDefault) {
                // The slot gets a packed copy with its own atom references, so that either class
                // can be freed without harm to the other.
                EXPRESSION *packed = FlattenExpression((EXPRESSION *)source->defaultValue);
                RetainExpressionAtoms(packed);
                slot->defaultValue = packed;
                dynamicTaken = true;
            } else {
                // A static default is kept as a value and not as an expression; dynamicDefault
                // tells which of the two the pointer leads to, so it must be tested before the
                // cast.
                StoreStaticSlotDefault(slot, (DATA_OBJECT *)source->defaultValue);
            }
        } else {
            dynamicTaken = source->dynamicDefault != 0;
        }
    }
    // From here on the given bits decide: a facet written in this slot wins, even if it only
    // repeats the usual value. Propagation and source are not taken over.
    if (!Given(given, FIELD_COUNT_BIT)) slot->multifieldSlot = source->multifieldSlot;
    if (!Given(given, STORAGE_BIT)) slot->sharedStorage = source->sharedStorage;
    if (!Given(given, ACCESS_BIT)) {
        slot->readOnly = source->readOnly;
        slot->initializeOnly = source->initializeOnly;
    }
    if (!Given(given, MATCH_BIT)) slot->reactiveSlot = source->reactiveSlot;
    if (!Given(given, VISIBILITY_BIT)) slot->publicSlot = source->publicSlot;
    if (!Given(given, CREATE_ACCESSOR_BIT)) {
        slot->readAccessor = source->readAccessor;
        slot->writeAccessor = source->writeAccessor;
    }
    // The symbol is counted up for this slot, since FreeSlotList drops one reference for each
    // slot.
    if (!Given(given, OVERRIDE_BIT) && source->overrideGiven) {
        DropSymbolReference(slot->overrideMessage);
        slot->overrideMessage = source->overrideMessage;
        slot->overrideMessage->count++;
        slot->overrideGiven = 1;
    }
    ApplyConstraintOverlay(constraintFlags, slot->constraint, source->constraint);
    return dynamicTaken;
}

// Runs after the superclass facets have been taken over, so it also catches mixed conflicts, such
// as (create-accessor write) on a composite slot whose superclass slot is read-only.
bool CheckSlotFacetConflicts(SLOT_DESC *slot, struct attributeParseFlags *constraintFlags)
{
    if (!slot->multifieldSlot) {
        if (constraintFlags->cardinalityGiven) {
            ReportSlotError(3, true, "Cardinality facet can only be used with multifield slots\n");
            return false;
        }
        // A single-field slot holds exactly one field, so its cardinality is set to 1 through 1.
        // The old bounds are freed first, as the record owns them.
        CONSTRAINT_RECORD *record = slot->constraint;
        FreeExpressionTree(record->cardinalityMin);
        FreeExpressionTree(record->cardinalityMax);
        record->cardinalityMin = NewExpressionNode(INTEGER, InternInteger(1));
        record->cardinalityMax = NewExpressionNode(INTEGER, InternInteger(1));
    }
    // A slot that cannot be written has only its default to give it a value.
    if (slot->noDefault && slot->readOnly) {
        ReportSlotError(4, true, "read-only slots must have a default value\n");
        return false;
    }
    // An override message counts as a write accessor here, even when it was given as ?DEFAULT.
    if (slot->readOnly && (slot->writeAccessor || slot->overrideGiven)) {
        ReportSlotError(5, true, "read-only slots cannot have a write accessor\n");
        return false;
    }
    if (slot->noInherit && slot->publicSlot) {
        ReportSlotError(6, true, "no-inherit slots cannot also be public\n");
        return false;
    }
    return true;
}

// The indentation of a slot's facets in the pretty form: the defclass's
// three blanks and the slot's three.
constexpr int FACET_INDENT = 6;

// User code run by a default may parse constructs of its own through the
// one pretty-print buffer; the class's text so far is put back afterwards.
class PrettyPrintKeeper
{
  public:
    PrettyPrintKeeper()
        : text_(GetPrettyPrintText() != nullptr ? GetPrettyPrintText() : ""), saving_(GetPrettyPrintSaving())
    {
    }
    ~PrettyPrintKeeper()
    {
        const char *now = GetPrettyPrintText();
        // When the text and the saving state are unchanged there is nothing to put back, and the
        // indentation stays as it is.
        if ((GetPrettyPrintSaving() == saving_) && (now != nullptr) && (text_ == now)) return;
        // Saving is switched on while the text is written back and only then returned to its old
        // state. The indentation is set from the constant, as it was not noted beforehand.
        SetPrettyPrintSaving(1);
        ClearPrettyPrintText();
        AppendPrettyPrintText(text_.c_str());
        SetPrettyPrintSaving(saving_);
        SetPrettyPrintIndent(FACET_INDENT);
    }
    // A copy would put the text back a second time when it is destroyed.
    PrettyPrintKeeper(const PrettyPrintKeeper &) = delete;
    PrettyPrintKeeper &operator=(const PrettyPrintKeeper &) = delete;

  private:
    std::string text_;
    int saving_;
};

// Checks a static default value for the slot, with dynamic constraint
// checking following the static switch.
bool CheckDefaultValue(SLOT_DESC *slot, DATA_OBJECT *value)
{
    // The previous setting is put back before returning, whatever the check says.
    int dynamicChecking = SetDynamicChecking(StaticCheckingEnabled());
    bool ok = CheckSlotValue(value, slot, nullptr, "slot default value") != 0;
    SetDynamicChecking(dynamicChecking);
    return ok;
}

// Evaluates a static default given here and checks the value for the slot.
bool EvaluateGivenDefault(SLOT_DESC *slot, DATA_OBJECT *value)
{
    // Declared first, so its destructor runs after both the evaluation and the check in the return
    // statement, and covers user code run by either.
    PrettyPrintKeeper keeper;
    // The old state is kept and restored rather than cleared, because this parse may itself be
    // running inside another construct's execution.
    int executing = InsideConstructExecution();
    SetInsideConstructExecution(1);
    int dynamicChecking = SetDynamicChecking(StaticCheckingEnabled());
    bool ok = EvaluateIntoSlotValue(slot->multifieldSlot, (EXPRESSION *)slot->defaultValue, value) != 0;
    SetDynamicChecking(dynamicChecking);
    SetInsideConstructExecution(executing);
    // The value is checked only if the evaluation succeeded.
    return ok && CheckDefaultValue(slot, value);
}

// Settles the default in one of four ways: none at all, a dynamic expression that is kept, a
// static value that is evaluated or taken over, or one derived from the constraints. It needs the
// final facets, so it comes last.
bool EvaluateSlotDefault(SLOT_DESC *slot, unsigned given, bool dynamicTaken)
{
    // New slots start out as dynamic, which matches the packed expression in defaultValue while
    // the facets are read. Only default-dynamic or a dynamic default taken over keeps the flag.
    if (!Given(given, DYNAMIC_DEFAULT_BIT) && !dynamicTaken) slot->dynamicDefault = 0;
    if (slot->noDefault) return true;

    if (slot->dynamicDefault) {
        // A dynamic default is not evaluated here; its expression is only compared with the
        // constraints, and not even that when static checking is off.
        if (!StaticCheckingEnabled()) return true;
        int violation = CheckArgumentChainConstraints((EXPRESSION *)slot->defaultValue, slot->constraint);
        if (violation == NO_VIOLATION) return true;
        WriteErrorHeader("CSTRNCHK", 1, 1);
        WriteToLogicalName(LN_WERROR, "Expression for ");
        WriteSlotDescription(LN_WERROR, slot, nullptr, "dynamic default value");
        ReportConstraintViolation(nullptr, nullptr, 0, 0, nullptr, 0, violation, slot->constraint, 0);
        return false;
    }

    DATA_OBJECT value;
    if (Given(given, DEFAULT_BIT)) {
        if (!EvaluateGivenDefault(slot, &value)) {
            // After the failure defaultValue still holds the packed expression, while the flag was
            // cleared above. Setting it again makes the two agree before the caller frees the
            // slot; otherwise the expression would be taken for a stored value.
            slot->dynamicDefault = 1;
            return false;
        }
        // The expression has served its purpose. It is detached from the slot, its atoms are
        // released and then its storage is freed, before the value goes into the same field.
        EXPRESSION *packed = (EXPRESSION *)slot->defaultValue;
        slot->defaultValue = nullptr;
        ReleaseExpressionAtoms(packed);
        FreePackedExpression(packed);
    } else if (slot->defaultGiven) {
        // A value taken over from a superclass slot must suit this slot too:
        // it may be single-field or narrow the constraints.
        return (slot->defaultValue == nullptr) || CheckDefaultValue(slot, (DATA_OBJECT *)slot->defaultValue);
    } else {
        DefaultFromConstraint(slot->constraint, &value, slot->multifieldSlot);
    }
    StoreStaticSlotDefault(slot, &value);
    return true;
}

// Adds the slot at the end and returns the head of the chain, which changes only when the chain
// was empty. After a duplicate it returns null with the new slot and the whole chain freed, so the
// caller must not touch either again.
SLOT_LINK *AppendSlotToList(SLOT_LINK *chain, SLOT_DESC *slot)
{
    SLOT_LINK *last = nullptr;
    for (SLOT_LINK *link = chain; link != nullptr; link = link->next) {
        // Names are compared by the address of their entry, not by their text.
        if (link->desc->slotName == slot->slotName) {
            ReportSlotError(1, false, "Duplicate slots not allowed.\n");
            // The duplicate is not in the chain yet, so it gets a link of its own and is freed in
            // the same way as the others.
            SLOT_LINK *single = NewPoolRecord(slotLink);
            single->desc = slot;
            single->next = nullptr;
            FreeSlotList(single);
            FreeSlotList(chain);
            return nullptr;
        }
        last = link;
    }
    SLOT_LINK *link = NewPoolRecord(slotLink);
    link->desc = slot;
    link->next = nullptr;
    if (last == nullptr) return link;
    last->next = link;
    return chain;
}

} // namespace

// Makes a slot with the values that hold when no facet is given: zero for most, but dynamic and
// reactive set. It takes references to the slot name, the override message and the constraint
// record, and FreeSlotList gives them back.
SLOT_DESC *NewSlotDescriptor(SYMBOL_HN *name)
{
    SLOT_DESC *slot = NewPoolRecord(slotDescriptor);
    std::memset(slot, 0, sizeof(SLOT_DESC));
    slot->dynamicDefault = 1;
    slot->reactiveSlot = 1;
    slot->slotName = AddSlotName(name, 0, 0);
    slot->overrideMessage = slot->slotName->putHandlerName;
    slot->overrideMessage->count++;
    slot->constraint = NewConstraintRecord();
    slot->sharedValue.desc = slot;
    return slot;
}

// Frees whole slots with the references they hold, so it is for slots not yet packed into a class;
// PackClassSlots frees only the records. A null chain is allowed.
void FreeSlotList(SLOT_LINK *chain)
{
    while (chain != nullptr) {
        SLOT_LINK *next = chain->next;
        SLOT_DESC *slot = chain->desc;
        ReleaseSlotName(slot->slotName);
        DropSymbolReference(slot->overrideMessage);
        ReleaseConstraintRecord(slot->constraint);
        ReleaseSlotDefault(slot);
        FreeSlotDefault(slot);
        FreePoolRecord(slotDescriptor, slot);
        FreePoolRecord(slotLink, chain);
        chain = next;
    }
}

// Returns the chain with the new slot at its end, or null after an error, in which case the whole
// chain has been freed, including the slots parsed before this one.
SLOT_LINK *ParseClassSlot(const char *logicalName, SLOT_LINK *chain, CLASS_LINK_ARRAY *precedence,
                          int multifield, int fieldCountGiven)
{
    AppendPrettyPrintText(" ");
    struct scanToken token;
    ScanToken(logicalName, &token);
    // "is-a" and "name" cannot be used as slot names. They are compared by address, which works
    // because equal symbols share one entry.
    if ((token.type != SYMBOL) || (token.value == IsaSymbol) || (token.value == NameSymbol)) {
        FreeSlotList(chain);
        ReportSyntaxError("defclass slot");
        return nullptr;
    }
    SLOT_DESC *slot = NewSlotDescriptor((SYMBOL_HN *)token.value);
    // The slot joins the chain before its facets are read, so every later failure needs to free
    // only the chain.
    chain = AppendSlotToList(chain, slot);
    if (chain == nullptr) return nullptr;

    unsigned given = 0;
    if (multifield) slot->multifieldSlot = 1;
    if (fieldCountGiven) given |= 1u << FIELD_COUNT_BIT;

    ScanToken(logicalName, &token);
    RaisePrettyPrintIndent(3);
    struct attributeParseFlags constraintFlags;
    ResetConstraintParseFlags(&constraintFlags);

    bool ok = ParseFacets(logicalName, &token, &given, &constraintFlags, slot);
    bool dynamicTaken = false;
    if (ok && slot->compositeSource)
        dynamicTaken = InheritCompositeFacets(slot, precedence, given, &constraintFlags);
    // A multifield slot's constraint admits multifield values, so that
    // expressions returning several fields pass the static checks.
    if (ok && slot->multifieldSlot) slot->constraint->allowsMultifields = 1;
    // The order matters: each check runs only if the one before it passed, and the default comes
    // last because it may run user code and depends on the settled facets and cardinality.
    ok = ok && CheckSlotFacetConflicts(slot, &constraintFlags) &&
         CheckConstraintAttributeConflicts(slot->constraint) &&
         EvaluateSlotDefault(slot, given, dynamicTaken);
    // Undone before the result is looked at, so the indentation is right after an error too.
    LowerPrettyPrintIndent(3);
    if (!ok) {
        FreeSlotList(chain);
        return nullptr;
    }
    // A read-only slot with a static default has the same value in every instance, so one shared
    // value is enough. A dynamic default may differ from instance to instance, and an
    // initialize-only slot may be given a value of its own.
    if (!slot->dynamicDefault && slot->readOnly && !slot->initializeOnly) slot->sharedStorage = 1;
    // Done last, because an interned record may be shared with other slots and must not be changed
    // afterwards.
    slot->constraint = InternConstraintRecord(slot->constraint);
    return chain;
}
