// classinf.cpp: the class information functions, which return what they
// find as symbols, multifields of symbols and constraint values.
#include "classinf.h"

#include <cstring>

#include "argacces.h"
#include "classcom.h"
#include "classexm.h"
#include "classfun.h"
#include "classini.h"
#include "insfun.h"
#include "memalloc.h"
#include "msgfun.h"
#include "multifld.h"
#include "prntutil.h"

namespace {

// Answers questions about classes and slots with symbols, multifields or truth values. A class
// command goes through ClassInfoCommand and a slot command through SlotInfoCommand; each reads its
// arguments, returns an empty multifield after an error, and otherwise hands the class to a
// collector. A collector first works out how many fields it needs, allocates a multifield of that
// size and then fills it, so its counting and its filling must select the same items. The
// predicates read their class argument directly and turn an error into 0.
typedef void (*SLOT_INFO)(DEFCLASS *cls, const char *slotName, DATA_OBJECT *result);

// The end index is inclusive: 10 fields give begin 0 and end 9, and a count of 0 gives end -1,
// which is the empty range. Collectors can therefore pass a zero count without a separate case.
void SetMultifieldResult(DATA_OBJECT *result, struct multifieldBlock *fields, int32_t count)
{
    result->type = MULTIFIELD;
    result->value = fields;
    result->begin = 0;
    result->end = count - 1;
}

// The position counts from 0 and is not checked here, so the caller must have allocated enough
// fields.
void SetField(struct multifieldBlock *fields, int32_t position, int type, void *value)
{
    fields->fields[position].type = (unsigned short)type;
    fields->fields[position].value = value;
}

void SetSymbolField(struct multifieldBlock *fields, int32_t position, SYMBOL_HN *symbol)
{
    SetField(fields, position, SYMBOL, symbol);
}

// Only the type and value are set, since a symbol result has no field range.
void SetFalseResult(DATA_OBJECT *result)
{
    result->type = SYMBOL;
    result->value = FalseAtom;
}

// Null covers both a first argument that fails the symbol check and a symbol that names no class;
// the second case is reported here under the function name passed in.
DEFCLASS *ClassOfSymbolArgument(const char *functionName)
{
    DATA_OBJECT argument;
    if (!VerifyArgumentType(functionName, 1, SYMBOL, &argument)) return nullptr;
    DEFCLASS *cls = LookupDefclass(ValueToString(argument.value));
    if (cls == nullptr) ReportClassNotFound(functionName, ValueToString(argument.value));
    return cls;
}

// The collector runs only with a class that was found. That matters for CollectHandlerList, which
// takes a null class as a request for the whole module, so an argument error must not reach it.
void ClassInfoCommand(const char *functionName, DATA_OBJECT *result,
                      void (*collect)(DEFCLASS *, DATA_OBJECT *, int))
{
    int inherit;
    DEFCLASS *cls = ClassInfoArguments(functionName, &inherit);
    if (cls == nullptr) {
        SetEmptyMultifieldResult(result);
        return;
    }
    collect(cls, result, inherit);
}

// A null slot name is the sign of an argument error, so cls is used only after that test.
void SlotInfoCommand(DATA_OBJECT *result, const char *functionName, SLOT_INFO operation)
{
    DEFCLASS *cls;
    SYMBOL_HN *slotName = ClassAndSlotArguments(functionName, &cls);
    if (slotName == nullptr) {
        SetEmptyMultifieldResult(result);
        return;
    }
    operation(cls, ValueToString(slotName), result);
}

// The slot of the class's template, inherited ones included; null after
// INSFUN 3 with the empty multifield as the result.
SLOT_DESC *FindSlotForInfo(DATA_OBJECT *result, DEFCLASS *cls, const char *slotName,
                           const char *functionName)
{
    result->type = MULTIFIELD;
    result->begin = 0;
    // The text is looked up, not interned: a text that has no symbol atom cannot be the name of a
    // slot, so it takes the same path as a symbol that is missing from the template.
    SYMBOL_HN *name = LookUpSymbol(slotName);
    int32_t position = (name == nullptr) ? -1 : SlotTemplateIndex(cls, name);
    if (position == -1) {
        ReportNoSuchSlot(slotName, functionName);
        SetEmptyMultifieldResult(result);
        return nullptr;
    }
    return cls->slotTemplate[position];
}

// Counts or stores (fields non-null) the subclasses not yet marked by the
// walk, depth first in pre-order.
int32_t WalkSubclasses(DEFCLASS *cls, int inherit, int traversal, struct multifieldBlock *fields,
                       int32_t position)
{
    // The next free field is always position + count. The counting walk and the storing walk run
    // through this same code, so the number found by the first fits what the second writes.
    int32_t count = 0;
    for (uint32_t i = 0; i < cls->directSubclassList.classCount; i++) {
        DEFCLASS *subclass = cls->directSubclassList.classArray[i];
        // A class with several superclasses can be reached more than once. Under PRIMITIVE,
        // INSTANCE-ADDRESS is met first below ADDRESS and again below INSTANCE; the mark makes it
        // count once, at the first place.
        if (TestTraversalMark(subclass, traversal)) continue;
        SetTraversalMark(subclass, traversal);
        if (fields != nullptr) SetSymbolField(fields, position + count, subclass->header.name);
        count++;
        // The subclass itself is already in count, so its descendants are stored directly after
        // it. Without inherit the walk stops at the direct subclasses.
        if (inherit && (subclass->directSubclassList.classCount != 0))
            count += WalkSubclasses(subclass, inherit, traversal, fields, position + count);
    }
    return count;
}

// Yields ten fields in a fixed order: the nine texts below, then the override message.
void CollectSlotFacets(DEFCLASS *cls, const char *slotName, DATA_OBJECT *result)
{
    SLOT_DESC *slot = FindSlotForInfo(result, cls, slotName, "slot-facets");
    if (slot == nullptr) return;
    // Where two flags bear on one field, the first test wins: a slot without a default shows NIL
    // whatever dynamicDefault holds, and an initialize-only slot shows INT even if readOnly is set
    // too. A plain slot might begin SGL STC INH RW LCL.
    const char *texts[9] = {
        slot->multifieldSlot ? "MLT" : "SGL",
        slot->noDefault ? "NIL" : (slot->dynamicDefault ? "DYN" : "STC"),
        slot->noInherit ? "NIL" : "INH",
        slot->initializeOnly ? "INT" : (slot->readOnly ? "R" : "RW"),
        slot->sharedStorage ? "SHR" : "LCL",
        slot->reactiveSlot ? "RCT" : "NIL",
        slot->compositeSource ? "CMP" : "EXC",
        slot->publicSlot ? "PUB" : "PRV",
        AccessorFacetText(slot)};
    struct multifieldBlock *fields = NewEphemeralMultifield(10);
    for (int32_t i = 0; i < 9; i++) SetSymbolField(fields, i, InternSymbol(texts[i]));
    SetSymbolField(fields, 9, slot->readOnly ? InternSymbol("NIL") : slot->overrideMessage);
    SetMultifieldResult(result, fields, 10);
}

// Lists the classes whose definitions make up the slot, the most general first. An exclusive slot
// has one source, its owner class; a composite one also draws on the owner's superclasses.
void CollectSlotSources(DEFCLASS *cls, const char *slotName, DATA_OBJECT *result)
{
    SLOT_DESC *slot = FindSlotForInfo(result, cls, slotName, "slot-sources");
    if (slot == nullptr) return;
    CLASS_LINK *chain = NewPoolRecord(classLink);
    chain->theClass = slot->ownerClass;
    chain->next = nullptr;
    int32_t count = 1;
    if (slot->compositeSource) {
        CLASS_LINK_ARRAY *precedence = &slot->ownerClass->precedenceList;
        // The search follows the precedence list of the slot's owner, not of the class asked
        // about, and starts at 1 because entry 0 is the owner itself.
        for (uint32_t i = 1; i < precedence->classCount; i++) {
            SLOT_DESC *source = FindOwnSlot(precedence->classArray[i], slot->slotName->name);
            if ((source == nullptr) || source->noInherit) continue;
            CLASS_LINK *link = NewPoolRecord(classLink);
            link->theClass = precedence->classArray[i];
            // Each source goes to the front of the chain, which reverses the search order. With
            // precedence A B C D, composite slots in A and B and an exclusive one in C, the result
            // is C B A.
            link->next = chain;
            chain = link;
            count++;
            // A source that is not composite takes nothing from classes further up, so the search
            // ends with it; in the example D is never looked at.
            if (!source->compositeSource) break;
        }
    }
    struct multifieldBlock *fields = NewEphemeralMultifield(count);
    int32_t position = 0;
    for (CLASS_LINK *link = chain; link != nullptr; link = link->next)
        SetSymbolField(fields, position++, link->theClass->header.name);
    // The links serve only to gather the sources and go back once the names are stored in the
    // multifield.
    FreeClassLinkList(chain);
    SetMultifieldResult(result, fields, count);
}

// Returns the names of the primitive classes the slot accepts. A slot without a constraint record,
// or one that allows any type, lists all eight.
void CollectSlotTypes(DEFCLASS *cls, const char *slotName, DATA_OBJECT *result)
{
    SLOT_DESC *slot = FindSlotForInfo(result, cls, slotName, "slot-types");
    if (slot == nullptr) return;
    CONSTRAINT_RECORD *r = slot->constraint;
    bool any = (r == nullptr) || r->allowsAny;
    const int types[8] = {FLOAT, INTEGER, SYMBOL, STRING, EXTERNAL_ADDRESS, FACT_ADDRESS,
                          INSTANCE_ADDRESS, INSTANCE_NAME};
    // This array runs parallel to types: entry i tells whether types[i] is accepted. A new type
    // needs an entry in both arrays, an assignment below and larger bounds.
    bool allowed[8] = {true, true, true, true, true, true, true, true};
    if (!any) {
        allowed[0] = r->allowsFloats;
        allowed[1] = r->allowsIntegers;
        allowed[2] = r->allowsSymbols;
        allowed[3] = r->allowsStrings;
        allowed[4] = r->allowsExternalAddresses;
        allowed[5] = r->allowsFactAddresses;
        allowed[6] = r->allowsInstanceAddresses;
        allowed[7] = r->allowsInstanceNames;
    }
    int32_t count = 0;
    for (bool each : allowed) count += each ? 1 : 0;
    struct multifieldBlock *fields = NewEphemeralMultifield(count);
    int32_t position = 0;
    for (int i = 0; i < 8; i++) {
        // The type code indexes PrimitiveTypeClasses, so a slot limited to numbers gives FLOAT
        // INTEGER, in the order of the types array.
        if (allowed[i]) SetSymbolField(fields, position++, PrimitiveTypeClasses[types[i]]->header.name);
    }
    SetMultifieldResult(result, fields, count);
}

// The constants of the slot's allowed values; ?VARIABLE, which stands for
// any value, is no value and is left out.
void CollectSlotAllowedValues(DEFCLASS *cls, const char *slotName, DATA_OBJECT *result)
{
    SLOT_DESC *slot = FindSlotForInfo(result, cls, slotName, "slot-allowed-values");
    if (slot == nullptr) return;
    CONSTRAINT_RECORD *r = slot->constraint;
    int32_t count = 0;
    if (r != nullptr) {
        for (EXPRESSION *value = r->allowedValues; value != nullptr; value = value->nextArg)
            count += TypeIsConstant(value->type) ? 1 : 0;
    }
    // FALSE means that no particular values are prescribed: there is no constraint record, no
    // value list, or a list without constants. Past this point r cannot be null, because only a
    // non-null record raises the count.
    if (count == 0) {
        SetFalseResult(result);
        return;
    }
    struct multifieldBlock *fields = NewEphemeralMultifield(count);
    int32_t position = 0;
    for (EXPRESSION *value = r->allowedValues; value != nullptr; value = value->nextArg) {
        if (TypeIsConstant(value->type)) SetField(fields, position++, value->type, value->value);
    }
    SetMultifieldResult(result, fields, count);
}

// Gives the lower and upper bound, or FALSE when the slot has no constraint record or its record
// admits neither numbers nor any type.
void CollectSlotRange(DEFCLASS *cls, const char *slotName, DATA_OBJECT *result)
{
    SLOT_DESC *slot = FindSlotForInfo(result, cls, slotName, "slot-range");
    if (slot == nullptr) return;
    CONSTRAINT_RECORD *r = slot->constraint;
    if ((r == nullptr) || !(r->allowsAny || r->allowsFloats || r->allowsIntegers)) {
        SetFalseResult(result);
        return;
    }
    struct multifieldBlock *fields = NewEphemeralMultifield(2);
    // The type is copied along with the value, so a bound keeps whatever type the constraint
    // record gives it.
    SetField(fields, 0, r->rangeMin->type, r->rangeMin->value);
    SetField(fields, 1, r->rangeMax->type, r->rangeMax->value);
    SetMultifieldResult(result, fields, 2);
}

// Gives the least and greatest number of fields of a multifield slot. A single-field slot has no
// cardinality and yields the empty multifield.
void CollectSlotCardinality(DEFCLASS *cls, const char *slotName, DATA_OBJECT *result)
{
    SLOT_DESC *slot = FindSlotForInfo(result, cls, slotName, "slot-cardinality");
    if (slot == nullptr) return;
    if (!slot->multifieldSlot) {
        SetEmptyMultifieldResult(result);
        return;
    }
    struct multifieldBlock *fields = NewEphemeralMultifield(2);
    CONSTRAINT_RECORD *r = slot->constraint;
    if (r != nullptr) {
        SetField(fields, 0, r->cardinalityMin->type, r->cardinalityMin->value);
        SetField(fields, 1, r->cardinalityMax->type, r->cardinalityMax->value);
    } else {
        // Without a constraint record the slot is unlimited: from 0 to plus infinity, the latter
        // held as a symbol, not a number.
        SetField(fields, 0, INTEGER, ZeroAtom);
        SetField(fields, 1, SYMBOL, PlusInfinityAtom);
    }
    SetMultifieldResult(result, fields, 2);
}

} // namespace

int TestClassAbstract(DEFCLASS *cls) { return cls->abstractClass; }

int TestClassReactive(DEFCLASS *cls) { return cls->reactiveClass; }

// After an argument error the result is 0, the same as for a class that is not abstract.
int ClassAbstractPCommand(void)
{
    DEFCLASS *cls = ClassOfSymbolArgument("class-abstractp");
    return (cls != nullptr) && TestClassAbstract(cls);
}

int ClassReactivePCommand(void)
{
    DEFCLASS *cls = ClassOfSymbolArgument("class-reactivep");
    return (cls != nullptr) && TestClassReactive(cls);
}

// Sets *inherit before anything can fail, so the caller finds it defined on every return.
DEFCLASS *ClassInfoArguments(const char *functionName, int *inherit)
{
    *inherit = 0;
    int count = CallArgumentCount();
    if (count == 0) {
        ReportArgumentCountError(functionName, AT_LEAST, 1);
        FlagEvaluationError(1);
        return nullptr;
    }
    DEFCLASS *cls = ClassOfSymbolArgument(functionName);
    if (cls == nullptr) return nullptr;
    if (count == 2) {
        DATA_OBJECT argument;
        // The class from argument 1 is held while argument 2 is evaluated, so that the pointer
        // returned at the end still refers to a live class.
        if (!VerifyArgumentTypeHolding(cls, functionName, 2, SYMBOL, &argument)) return nullptr;
        // Only the exact word "inherit" is accepted; another symbol is a syntax error and does not
        // fall back to the plain form.
        if (std::strcmp(ValueToString(argument.value), "inherit") != 0) {
            ReportSyntaxError(functionName);
            FlagEvaluationError(1);
            return nullptr;
        }
        *inherit = 1;
    }
    return cls;
}

// With inherit the slots come from the template, an array of pointers that includes inherited
// slots; without it they come from the class's own array of slot records, hence the address taken
// below.
void CollectClassSlots(DEFCLASS *cls, DATA_OBJECT *result, int inherit)
{
    int32_t count = (int32_t)(inherit ? cls->templateSlotCount : cls->ownSlotCount);
    struct multifieldBlock *fields = NewEphemeralMultifield(count);
    for (int32_t i = 0; i < count; i++) {
        SLOT_DESC *slot = inherit ? cls->slotTemplate[i] : &cls->ownSlots[i];
        SetSymbolField(fields, i, slot->slotName->name);
    }
    SetMultifieldResult(result, fields, count);
}

// With inherit the precedence list is used without its entry 0, the class itself. For INTEGER that
// gives NUMBER PRIMITIVE OBJECT, and without inherit just NUMBER.
void CollectSuperclasses(DEFCLASS *cls, DATA_OBJECT *result, int inherit)
{
    CLASS_LINK_ARRAY *classes = inherit ? &cls->precedenceList : &cls->directSuperclassList;
    uint32_t first = inherit ? 1 : 0;
    // The counts are unsigned, so the comparison comes first: subtracting 1 from an empty list
    // would wrap around.
    int32_t count = (classes->classCount > first) ? (int32_t)(classes->classCount - first) : 0;
    struct multifieldBlock *fields = NewEphemeralMultifield(count);
    for (int32_t i = 0; i < count; i++)
        SetSymbolField(fields, i, classes->classArray[first + (uint32_t)i]->header.name);
    SetMultifieldResult(result, fields, count);
}

// Walks the hierarchy twice, once to count and once to store. Each walk obtains its own traversal
// id, since classes still marked from the count would be skipped when storing.
void CollectSubclasses(DEFCLASS *cls, DATA_OBJECT *result, int inherit)
{
    int traversal = ObtainTraversalId();
    if (traversal == -1) {
        SetEmptyMultifieldResult(result);
        return;
    }
    int32_t count = WalkSubclasses(cls, inherit, traversal, nullptr, 0);
    ReleaseTraversalId();
    struct multifieldBlock *fields = NewEphemeralMultifield(count);
    if (count > 0) {
        traversal = ObtainTraversalId();
        WalkSubclasses(cls, inherit, traversal, fields, 0);
        ReleaseTraversalId();
    }
    SetMultifieldResult(result, fields, count);
}

// Produces three fields for each handler: class name, message name and handler type. It covers one
// class, a class with its precedence list, or every class of the current module.
void CollectHandlerList(DEFCLASS *cls, DATA_OBJECT *result, int inherit)
{
    // Without inherit the group is a null array of size 1, which memberOf reads as the class
    // itself; with inherit it is the precedence list, where the class stands first.
    auto groupOf = [inherit](DEFCLASS *each, uint32_t *size) -> DEFCLASS ** {
        if (inherit) {
            *size = each->precedenceList.classCount;
            return each->precedenceList.classArray;
        }
        *size = 1;
        return nullptr;
    };
    auto memberOf = [](DEFCLASS *each, DEFCLASS **group, uint32_t k) {
        return (group == nullptr) ? each : group[k];
    };
    // Gives both cases the form of NextDefclass: for a given class it returns that class once and
    // then null, and for a null class it steps through the module.
    auto nextWalked = [cls](DEFCLASS *each) {
        if (cls != nullptr) return (each == nullptr) ? cls : nullptr;
        return NextDefclass(each);
    };
    if (cls == nullptr) inherit = 0;

    int32_t total = 0;
    for (DEFCLASS *each = nextWalked(nullptr); each != nullptr; each = nextWalked(each)) {
        uint32_t size;
        DEFCLASS **group = groupOf(each, &size);
        for (uint32_t k = 0; k < size; k++) total += 3 * (int32_t)memberOf(each, group, k)->handlerCount;
    }
    struct multifieldBlock *fields = NewEphemeralMultifield(total);
    // With inherit the blocks are laid from the end backwards, so that the
    // most general class's handlers come first.
    int32_t position = inherit ? total : 0;
    for (DEFCLASS *each = nextWalked(nullptr); each != nullptr; each = nextWalked(each)) {
        uint32_t size;
        DEFCLASS **group = groupOf(each, &size);
        for (uint32_t k = 0; k < size; k++) {
            DEFCLASS *member = memberOf(each, group, k);
            int32_t block = 3 * (int32_t)member->handlerCount;
            // Suppose the class has 2 handlers and its superclass 1, so total is 9. The class's
            // block of 6 starts at 3 and the superclass's block of 3 at 0. Within a block the
            // handlers keep their array order.
            int32_t start = inherit ? position - block : position;
            for (uint32_t i = 0; i < member->handlerCount; i++) {
                HANDLER *handler = &member->handlerArray[i];
                SetSymbolField(fields, start + 3 * (int32_t)i, member->header.name);
                SetSymbolField(fields, start + 3 * (int32_t)i + 1, handler->messageName);
                SetSymbolField(fields, start + 3 * (int32_t)i + 2,
                               InternSymbol(HandlerTypeNames[handler->handlerType]));
            }
            position = inherit ? start : position + block;
        }
    }
    SetMultifieldResult(result, fields, total);
}

void ClassSlotsCommand(DATA_OBJECT *result) { ClassInfoCommand("class-slots", result, CollectClassSlots); }

void ClassSuperclassesCommand(DATA_OBJECT *result)
{
    ClassInfoCommand("class-superclasses", result, CollectSuperclasses);
}

void ClassSubclassesCommand(DATA_OBJECT *result)
{
    ClassInfoCommand("class-subclasses", result, CollectSubclasses);
}

void GetDefmessageHandlersListCmd(DATA_OBJECT *result)
{
    // This form has to be caught here, because ClassInfoArguments reports an empty argument list
    // as an error.
    if (CallArgumentCount() == 0) {
        CollectHandlerList(nullptr, result, 0);
        return;
    }
    ClassInfoCommand("get-defmessage-handler-list", result, CollectHandlerList);
}

void SlotFacetsCommand(DATA_OBJECT *result) { SlotInfoCommand(result, "slot-facets", CollectSlotFacets); }

void SlotSourcesCommand(DATA_OBJECT *result) { SlotInfoCommand(result, "slot-sources", CollectSlotSources); }

void SlotTypesCommand(DATA_OBJECT *result) { SlotInfoCommand(result, "slot-types", CollectSlotTypes); }

void SlotAllowedValuesCommand(DATA_OBJECT *result)
{
    SlotInfoCommand(result, "slot-allowed-values", CollectSlotAllowedValues);
}

void SlotRangeCommand(DATA_OBJECT *result) { SlotInfoCommand(result, "slot-range", CollectSlotRange); }

void SlotCardinalityCommand(DATA_OBJECT *result)
{
    SlotInfoCommand(result, "slot-cardinality", CollectSlotCardinality);
}
