// classexm.cpp: browse-classes, describe-class with its facet and
// constraint tables, defclass-module and the class, slot and handler
// predicates (errors CLASSEXM).
#include "classexm.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "argacces.h"
#include "classcom.h"
#include "classfun.h"
#include "classini.h"
#include "cstrccom.h"
#include "expressn.h"
#include "insfun.h"
#include "msgcom.h"
#include "msgfun.h"
#include "prntutil.h"
#include "router.h"

namespace {

// describe-class builds each line in one buffer of 80 characters, a
// newline and the terminating zero.
constexpr size_t LINE_BUFFER = 82;
// The logical name under which a piece of a row is written into memory, so that WriteExpression,
// which writes to a logical name, can fill part of the line buffer.
constexpr const char *DESCRIBE_DESTINATION = "***describe-class***";

// Appends as much of the text as fits and drops the rest. The buffer must have LINE_BUFFER
// characters and already hold a terminated string.
void AppendText(char *buffer, const char *text)
{
    size_t length = std::strlen(buffer);
    // At 81 characters only the terminating zero still fits, so there is nothing to append.
    if (length + 1 >= LINE_BUFFER) return;
    // strncat adds its own zero after the characters it copies, hence the 1 taken off: at length
    // 80 just one more character goes in.
    std::strncat(buffer, text, LINE_BUFFER - 1 - length);
}

// Writes from the start of the buffer, so each call begins a new row and discards the old one. The
// format must have exactly one string conversion.
void FormatColumn(char *buffer, const std::string &format, const char *text)
{
    std::snprintf(buffer, LINE_BUFFER, format.c_str(), text);
}

void PrintBannerLine(const char *logicalName, char *buffer, size_t length, char character)
{
    // With a length of 82 this fills indexes 0 to 79, then comes the newline at 80 and the zero at
    // 81. The length must be at least 2, or the subtraction would wrap around.
    std::memset(buffer, character, length - 2);
    buffer[length - 2] = '\n';
    buffer[length - 1] = '\0';
    WriteToLogicalName(logicalName, buffer);
}

// Gives null when argument 1 is not a symbol; callers then stop without a further message.
const char *ClassNameArgument(const char *functionName)
{
    DATA_OBJECT argument;
    if (!VerifyArgumentType(functionName, 1, SYMBOL, &argument)) return nullptr;
    return ValueToString(argument.value);
}

DEFCLASS *LookupClassOrReport(const char *functionName, const char *className)
{
    // The lookup itself never reports, so the message is given here, under the name of the calling
    // function.
    DEFCLASS *cls = LookupDefclass(className);
    if (cls == nullptr) ReportClassNotFound(functionName, className);
    return cls;
}

bool ClassPairArguments(const char *functionName, DEFCLASS **first, DEFCLASS **second)
{
    DATA_OBJECT argument;
    if (!VerifyArgumentType(functionName, 1, SYMBOL, &argument)) return false;
    *first = LookupClassOrReport(functionName, ValueToString(argument.value));
    // The first class is settled before the second argument is looked at, so an unknown first
    // class ends the call with its own report only. The outputs are both usable only after a true
    // result.
    if (*first == nullptr) return false;
    if (!VerifyArgumentTypeHolding(*first, functionName, 2, SYMBOL, &argument)) return false;
    *second = LookupClassOrReport(functionName, ValueToString(argument.value));
    return *second != nullptr;
}

// The class of argument 1 and the slot named by argument 2; null when the
// class has no such slot (reported when asked), or after an error.
SLOT_DESC *CheckSlotArguments(const char *functionName, bool reportMissing, bool inheritedAllowed,
                              DEFCLASS **clsOut)
{
    DEFCLASS *cls;
    SYMBOL_HN *slotName = ClassAndSlotArguments(functionName, &cls);
    // After a null slot name the class variable must not be read.
    if (slotName == nullptr) return nullptr;
    int32_t position = SlotTemplateIndex(cls, slotName);
    if (position == -1) {
        if (reportMissing) ReportNoSuchSlot(ValueToString(slotName), functionName);
        return nullptr;
    }
    SLOT_DESC *slot = cls->slotTemplate[position];
    // The slot template also holds inherited slots; the owner tells them apart. A slot owned by
    // another class is an error for functions that accept only the class's own.
    if ((slot->ownerClass != cls) && !inheritedAllowed) {
        WriteErrorHeader("CLASSEXM", 1, 0);
        WriteToLogicalName(LN_WERROR, "Inherited slot ");
        WriteToLogicalName(LN_WERROR, ValueToString(slotName));
        WriteToLogicalName(LN_WERROR, " from class ");
        PrintClassName(LN_WERROR, slot->ownerClass, 0);
        WriteToLogicalName(LN_WERROR, " is not valid for function ");
        WriteToLogicalName(LN_WERROR, functionName);
        WriteToLogicalName(LN_WERROR, "\n");
        FlagEvaluationError(1);
        return nullptr;
    }
    // Filled in only on success, so callers must test the returned slot before they use the class.
    if (clsOut != nullptr) *clsOut = cls;
    return slot;
}

void PrintClassSubtree(const char *logicalName, DEFCLASS *cls, int depth)
{
    // Two spaces for each level, none for the root of the tree.
    for (int i = 0; i < depth; i++) WriteToLogicalName(logicalName, "  ");
    WriteToLogicalName(logicalName, ValueToString(cls->header.name));
    // The star marks a class with several direct superclasses. Such a class is in the subclass
    // list of each, so it can turn up more than once in the tree, each time with its whole
    // subtree.
    if (cls->directSuperclassList.classCount > 1) WriteToLogicalName(logicalName, " *");
    WriteToLogicalName(logicalName, "\n");
    for (uint32_t i = 0; i < cls->directSubclassList.classCount; i++)
        PrintClassSubtree(logicalName, cls->directSubclassList.classArray[i], depth + 1);
}

// Each text is four characters wide to fit the CRT column of the facet table; the bare facet text
// would shift what follows.
const char *PaddedAccessorText(SLOT_DESC *slot)
{
    const char *text = AccessorFacetText(slot);
    if (std::strcmp(text, "R") == 0) return " R  ";
    if (std::strcmp(text, "W") == 0) return " W  ";
    if (std::strcmp(text, "RW") == 0) return "RW  ";
    return "NIL ";
}

// Writes the classes that supply the slot, from the most general to the
// class at position k, going past a defining class only while its slot is
// composite; true when it wrote one.
bool WriteSlotSources(const char *logicalName, SYMBOL_HN *name, CLASS_LINK_ARRAY *classes, uint32_t k,
                      bool first)
{
    // Past the last class nothing was written, and the false result keeps the caller from adding a
    // space.
    if (k >= classes->classCount) return false;
    SLOT_DESC *slot = FindOwnSlot(classes->classArray[k], name);
    // A class without its own slot by this name adds nothing, and neither does one whose slot is
    // not inherited, unless it is the first class of the list, where the slot itself is defined.
    if ((slot == nullptr) || (slot->noInherit && !first))
        return WriteSlotSources(logicalName, name, classes, k + 1, false);
    // The recursion runs before this class is printed, which puts the general classes first. With
    // precedence C, B, A, a composite slot in C, none in B and an exclusive one in A, the output
    // is "A C".
    if (slot->compositeSource && WriteSlotSources(logicalName, name, classes, k + 1, false))
        WriteToLogicalName(logicalName, " ");
    PrintClassName(logicalName, classes->classArray[k], 0);
    return true;
}

void WriteSlotFacetRows(const char *logicalName, const std::string &format1,
                        const std::string &format2, char *buffer, DEFCLASS *cls)
{
    // The heading is built with the same formats as the rows, so its columns line up. Nine columns
    // of four characters follow the slot name, and the appends in the loop must keep their order.
    FormatColumn(buffer, format1, "SLOTS");
    AppendText(buffer, "FLD DEF PRP ACC STO MCH SRC VIS CRT ");
    WriteToLogicalName(logicalName, buffer);
    // The first part has been written out by now, so the buffer can be used again for the message
    // column.
    FormatColumn(buffer, format2, "OVRD-MSG");
    WriteToLogicalName(logicalName, buffer);
    WriteToLogicalName(logicalName, "SOURCE(S)\n");
    for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
        SLOT_DESC *slot = cls->slotTemplate[i];
        FormatColumn(buffer, format1, ValueToString(slot->slotName->name));
        AppendText(buffer, slot->multifieldSlot ? "MLT " : "SGL ");
        // The lack of a default is tested first and hides the dynamic flag; a slot that has a
        // default and is not dynamic shows as static.
        AppendText(buffer, slot->noDefault ? "NIL " : (slot->dynamicDefault ? "DYN " : "STC "));
        AppendText(buffer, slot->noInherit ? "NIL " : "INH ");
        // Initialize-only is tested before read-only, because a slot can have both flags and would
        // otherwise show as plain R.
        AppendText(buffer, slot->initializeOnly ? "INT " : (slot->readOnly ? " R  " : "RW  "));
        AppendText(buffer, slot->sharedStorage ? "SHR " : "LCL ");
        AppendText(buffer, slot->reactiveSlot ? "RCT " : "NIL ");
        AppendText(buffer, slot->compositeSource ? "CMP " : "EXC ");
        AppendText(buffer, slot->publicSlot ? "PUB " : "PRV ");
        AppendText(buffer, PaddedAccessorText(slot));
        WriteToLogicalName(logicalName, buffer);
        // A read-only slot shows NIL, and its override message is not looked at.
        FormatColumn(buffer, format2, slot->readOnly ? "NIL" : ValueToString(slot->overrideMessage));
        WriteToLogicalName(logicalName, buffer);
        // The walk follows the precedence list of the class that owns the slot, not of the class
        // described, so position 0 is the defining class and is always named.
        WriteSlotSources(logicalName, slot->slotName->name, &slot->ownerClass->precedenceList, 0, true);
        WriteToLogicalName(logicalName, "\n");
    }
}

// Blank means the type is not allowed, a plus that it is allowed freely, and a number sign that it
// is allowed with restrictions. A restriction on a type that is not allowed does not show.
const char *ConstraintColumnText(bool allowed, bool restricted)
{
    if (!allowed) return "    ";
    return restricted ? " #  " : " +  ";
}

void WriteConstraintColumns(char *buffer, CONSTRAINT_RECORD *r)
{
    // The two general flags apply to all columns: allowing any type opens each of them, and a
    // general restriction turns each allowed one into a number sign.
    bool any = r->allowsAny;
    bool anyRestricted = r->restrictsAny;
    // The order from here down must be that of the heading, SYM STR INN INA EXA FTA INT FLT.
    AppendText(buffer, ConstraintColumnText(any || r->allowsSymbols, anyRestricted || r->restrictsSymbols));
    AppendText(buffer, ConstraintColumnText(any || r->allowsStrings, anyRestricted || r->restrictsStrings));
    AppendText(buffer, ConstraintColumnText(any || r->allowsInstanceNames,
                                            anyRestricted || r->restrictsInstanceNames));
    // The three address types have no restriction flag of their own here, so only the general one
    // can mark them.
    AppendText(buffer, ConstraintColumnText(any || r->allowsInstanceAddresses, anyRestricted));
    AppendText(buffer, ConstraintColumnText(any || r->allowsExternalAddresses, anyRestricted));
    AppendText(buffer, ConstraintColumnText(any || r->allowsFactAddresses, anyRestricted));
    AppendText(buffer, ConstraintColumnText(any || r->allowsIntegers, anyRestricted || r->restrictsIntegers));
    AppendText(buffer, ConstraintColumnText(any || r->allowsFloats, anyRestricted || r->restrictsFloats));
}

void WriteSlotConstraintRows(const char *logicalName, const std::string &format1, char *buffer,
                             size_t bufferLength, DEFCLASS *cls)
{
    FormatColumn(buffer, format1, "SLOTS");
    AppendText(buffer, "SYM STR INN INA EXA FTA INT FLT\n");
    WriteToLogicalName(logicalName, buffer);
    for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
        SLOT_DESC *slot = cls->slotTemplate[i];
        CONSTRAINT_RECORD *r = slot->constraint;
        FormatColumn(buffer, format1, ValueToString(slot->slotName->name));
        // A slot without a constraint record gets its columns further down, together with its open
        // range.
        if (r != nullptr) WriteConstraintColumns(buffer, r);
        size_t length = std::strlen(buffer);
        // The output continues in the buffer right behind the columns. With a name column of 5 the
        // row is 8 + 32 = 40 characters long so far, and 82 - 40 - 1 = 41 is passed as the room
        // left.
        BeginStringOutput(DESCRIBE_DESTINATION, buffer + length, (int32_t)(bufferLength - length - 1));
        if (r != nullptr) {
            // A range has meaning only for numbers, so a slot that admits neither integers nor
            // floats shows none.
            if (r->allowsAny || r->allowsFloats || r->allowsIntegers) {
                WriteToLogicalName(DESCRIBE_DESTINATION, "RNG:[");
                WriteExpression(DESCRIBE_DESTINATION, r->rangeMin);
                WriteToLogicalName(DESCRIBE_DESTINATION, "..");
                WriteExpression(DESCRIBE_DESTINATION, r->rangeMax);
                WriteToLogicalName(DESCRIBE_DESTINATION, "] ");
            }
            // Cardinality is shown for multifield slots only, as a single-field slot holds one
            // value.
            if (slot->multifieldSlot) {
                WriteToLogicalName(DESCRIBE_DESTINATION, "CRD:[");
                WriteExpression(DESCRIBE_DESTINATION, r->cardinalityMin);
                WriteToLogicalName(DESCRIBE_DESTINATION, "..");
                WriteExpression(DESCRIBE_DESTINATION, r->cardinalityMax);
                WriteToLogicalName(DESCRIBE_DESTINATION, "]");
            }
        } else {
            // Without a record nothing is constrained: all eight types are marked as allowed, the
            // range is open at both ends, and a multifield slot may have any number of values. The
            // spacing matches that of ConstraintColumnText.
            WriteToLogicalName(DESCRIBE_DESTINATION, " +   +   +   +   +   +   +   +  RNG:[-oo..+oo]");
            if (slot->multifieldSlot) WriteToLogicalName(DESCRIBE_DESTINATION, " CRD:[0..+oo]");
        }
        WriteToLogicalName(DESCRIBE_DESTINATION, "\n");
        // The string destination is closed before the buffer is measured and written out, and
        // before the next row opens it again under the same name.
        EndStringOutput(DESCRIBE_DESTINATION);
        // A row cut at the buffer's end still ends its line.
        length = std::strlen(buffer);
        // The newline was the last thing sent to the buffer, so when it is not the last character
        // the row ran out of room, and a newline is written separately.
        if ((length == 0) || (buffer[length - 1] != '\n')) {
            WriteToLogicalName(logicalName, buffer);
            WriteToLogicalName(logicalName, "\n");
        } else {
            WriteToLogicalName(logicalName, buffer);
        }
    }
}

bool AnyHandlersToShow(DEFCLASS *cls)
{
    if (cls->handlerCount != 0) return true;
    // Starts at 1 because position 0 is the class itself, tested just above. Inherited handlers
    // count, so a class with none of its own can still get the handler section.
    for (uint32_t i = 1; i < cls->precedenceList.classCount; i++) {
        if (cls->precedenceList.classArray[i]->handlerCount != 0) return true;
    }
    return false;
}

} // namespace

const char *AccessorFacetText(SLOT_DESC *slot)
{
    // Both flags are tested first, since either of the single tests would also hold for a slot
    // with both accessors.
    if (slot->readAccessor && slot->writeAccessor) return "RW";
    if (slot->readAccessor) return "R";
    if (slot->writeAccessor) return "W";
    return "NIL";
}

void BrowseClassesCommand(void)
{
    DEFCLASS *cls;
    if (CallArgumentCount() == 0) {
        // Without an argument the tree starts from the class OBJECT.
        cls = LookupDefclass("OBJECT");
    } else {
        const char *name = ClassNameArgument("browse-classes");
        if (name == nullptr) return;
        cls = LookupClassOrReport("browse-classes", name);
    }
    if (cls != nullptr) PrintClassTree(LN_WDISPLAY, cls);
}

void PrintClassTree(const char *logicalName, DEFCLASS *cls) { PrintClassSubtree(logicalName, cls, 0); }

void DescribeClassCommand(void)
{
    const char *name = ClassNameArgument("describe-class");
    if (name == nullptr) return;
    DEFCLASS *cls = LookupClassOrReport("describe-class", name);
    if (cls != nullptr) PrintClassDescription(LN_WDISPLAY, cls);
}

void PrintClassDescription(const char *logicalName, DEFCLASS *cls)
{
    char buffer[LINE_BUFFER];
    PrintBannerLine(logicalName, buffer, LINE_BUFFER, '=');
    PrintBannerLine(logicalName, buffer, LINE_BUFFER, '*');
    // Whether a class is reactive is told only for concrete classes, as the text speaks of direct
    // instances.
    if (cls->abstractClass) {
        WriteToLogicalName(logicalName, "Abstract: direct instances of this class cannot be created.\n\n");
    } else {
        WriteToLogicalName(logicalName, "Concrete: direct instances of this class can be created.\n");
        WriteToLogicalName(logicalName,
                           cls->reactiveClass
                               ? "Reactive: direct instances of this class can match defrule patterns.\n\n"
                               : "Non-reactive: direct instances of this class cannot match defrule patterns.\n\n");
    }
    PrintClassLinks(logicalName, "Direct Superclasses:", &cls->directSuperclassList);
    PrintClassLinks(logicalName, "Inheritance Precedence:", &cls->precedenceList);
    PrintClassLinks(logicalName, "Direct Subclasses:", &cls->directSubclassList);

    if (cls->templateSlotCount != 0) {
        PrintBannerLine(logicalName, buffer, LINE_BUFFER, '-');
        // The least widths are the lengths of the headings "SLOTS" and "OVRD-MSG", so neither
        // heading is cut.
        size_t slotWidth = 5;
        size_t messageWidth = 8;
        for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
            SLOT_DESC *slot = cls->slotTemplate[i];
            size_t length = std::strlen(ValueToString(slot->slotName->name));
            if (length > slotWidth) slotWidth = length;
            // A read-only slot prints NIL in the message column, so its message must not widen it.
            if (!slot->readOnly) {
                length = std::strlen(ValueToString(slot->overrideMessage));
                if (length > messageWidth) messageWidth = length;
            }
        }
        // The caps keep the rows within the line buffer: a name column of 16 + 3 and nine facet
        // columns make 19 + 36 = 55 characters. Longer names are cut in the table.
        if (slotWidth > 16) slotWidth = 16;
        if (messageWidth > 12) messageWidth = 12;
        std::string width1 = std::to_string(slotWidth);
        std::string width2 = std::to_string(messageWidth);
        // The width is given both as the least and as the greatest: for 10 the format is "%-10.10s
        // : ", which pads short names and cuts long ones to the same column.
        std::string format1 = "%-" + width1 + "." + width1 + "s : ";
        std::string format2 = "%-" + width2 + "." + width2 + "s ";
        WriteSlotFacetRows(logicalName, format1, format2, buffer, cls);
        WriteToLogicalName(logicalName, "\nConstraint information for slots:\n\n");
        // Shares format1 with the facet table, so that the slot names stand in the same column in
        // both.
        WriteSlotConstraintRows(logicalName, format1, buffer, LINE_BUFFER, cls);
    }
    if (AnyHandlersToShow(cls)) {
        PrintBannerLine(logicalName, buffer, LINE_BUFFER, '-');
        WriteToLogicalName(logicalName, "Recognized message-handlers:\n");
        // Takes the whole precedence list, so inherited handlers are listed along with the class's
        // own.
        PrintHandlersOfClassList(logicalName, &cls->precedenceList, 0);
    }
    PrintBannerLine(logicalName, buffer, LINE_BUFFER, '*');
    PrintBannerLine(logicalName, buffer, LINE_BUFFER, '=');
}

void *GetDefclassModuleCommand(void)
{
    return CommonModuleCommand("defclass-module", DefclassConstruct);
}

int SuperclassPCommand(void)
{
    DEFCLASS *first, *second;
    // Both arguments must name existing classes; otherwise the answer is 0, the same as for two
    // unrelated classes.
    if (!ClassPairArguments("superclassp", &first, &second)) return 0;
    return TestSuperclass(first, second);
}

int SubclassPCommand(void)
{
    DEFCLASS *first, *second;
    if (!ClassPairArguments("subclassp", &first, &second)) return 0;
    return TestSubclass(first, second);
}

int ClassExistPCommand(void)
{
    DATA_OBJECT argument;
    if (!VerifyArgumentType("class-existp", 1, SYMBOL, &argument)) return 0;
    // Uses the lookup that does not report, since an unknown class is a normal answer here and not
    // an error. A module::name argument works as well.
    return LookupDefclass(ValueToString(argument.value)) != nullptr;
}

int SlotExistPCommand(void)
{
    DEFCLASS *cls;
    // A missing slot is a plain 0 without a message, and inherited slots are let through here
    // because the optional third argument decides about them below.
    SLOT_DESC *slot = CheckSlotArguments("slot-existp", false, true, &cls);
    if (slot == nullptr) return 0;
    bool inherit = false;
    if (CallArgumentCount() == 3) {
        DATA_OBJECT argument;
        if (!VerifyArgumentTypeHolding(cls, "slot-existp", 3, SYMBOL, &argument)) return 0;
        // The only third argument accepted is the symbol inherit; any other symbol is an error,
        // not a request for the default.
        if (std::strcmp(ValueToString(argument.value), "inherit") != 0) {
            ReportArgumentTypeError("slot-existp", 3, "keyword \"inherit\"");
            FlagEvaluationError(1);
            return 0;
        }
        inherit = true;
    }
    // Without the keyword only a slot defined in the class itself counts.
    return (slot->ownerClass == cls) || inherit;
}

int SlotWritablePCommand(void)
{
    SLOT_DESC *slot = CheckSlotArguments("slot-writablep", true, true, nullptr);
    return (slot != nullptr) && !slot->readOnly;
}

int SlotInitablePCommand(void)
{
    SLOT_DESC *slot = CheckSlotArguments("slot-initablep", true, true, nullptr);
    // A read-only slot can still be given a value at initialization when it is marked
    // initialize-only.
    return (slot != nullptr) && (!slot->readOnly || slot->initializeOnly);
}

int SlotPublicPCommand(void)
{
    // Here an inherited slot is an error reported by CheckSlotArguments, not just a 0.
    SLOT_DESC *slot = CheckSlotArguments("slot-publicp", true, false, nullptr);
    return (slot != nullptr) && slot->publicSlot;
}

int SlotDirectAccessPCommand(void)
{
    DEFCLASS *cls;
    SLOT_DESC *slot = CheckSlotArguments("slot-direct-accessp", true, true, &cls);
    // A private slot is open to direct access only for the class that defines it; one that
    // inherits it gets 0 unless the slot is public.
    return (slot != nullptr) && (slot->publicSlot || (slot->ownerClass == cls));
}

int MessageHandlerExistPCommand(void)
{
    DATA_OBJECT argument;
    if (!VerifyArgumentType("message-handler-existp", 1, SYMBOL, &argument)) return 0;
    DEFCLASS *cls = LookupClassOrReport("message-handler-existp", ValueToString(argument.value));
    if (cls == nullptr) return 0;
    if (!VerifyArgumentTypeHolding(cls, "message-handler-existp", 2, SYMBOL, &argument)) return 0;
    SYMBOL_HN *message = (SYMBOL_HN *)argument.value;
    // Without a third argument the question is about a primary handler.
    int type = MPRIMARY;
    if (CallArgumentCount() == 3) {
        if (!VerifyArgumentTypeHolding(cls, "message-handler-existp", 3, SYMBOL, &argument)) return 0;
        type = HandlerTypeCode("message-handler-existp", ValueToString(argument.value));
        // An unknown handler type stops the call with an evaluation error and must not reach the
        // handler search.
        if (type == MERROR) {
            FlagEvaluationError(1);
            return 0;
        }
    }
    return FindHandlerByType(cls, message, type) != nullptr;
}

// The counterpart of CheckSlotArguments for callers in C: it takes the class directly and gives
// null without any report.
SLOT_DESC *LookupClassSlot(DEFCLASS *cls, const char *slotName, int inheritedAllowed)
{
    SYMBOL_HN *name = LookUpSymbol(slotName);
    // A text that is not in the symbol table cannot be the name of a slot.
    if (name == nullptr) return nullptr;
    int32_t position = SlotTemplateIndex(cls, name);
    if (position == -1) return nullptr;
    SLOT_DESC *slot = cls->slotTemplate[position];
    if ((slot->ownerClass != cls) && !inheritedAllowed) return nullptr;
    return slot;
}

int TestSlotExists(DEFCLASS *cls, const char *slotName, int inherit)
{
    return LookupClassSlot(cls, slotName, inherit) != nullptr;
}

int TestSlotWritable(DEFCLASS *cls, const char *slotName)
{
    SLOT_DESC *slot = LookupClassSlot(cls, slotName, 1);
    return (slot != nullptr) && !slot->readOnly;
}

int TestSlotInitable(DEFCLASS *cls, const char *slotName)
{
    SLOT_DESC *slot = LookupClassSlot(cls, slotName, 1);
    return (slot != nullptr) && (!slot->readOnly || slot->initializeOnly);
}

int TestSlotPublic(DEFCLASS *cls, const char *slotName)
{
    // The 0 leaves out inherited slots, so one that is public in a superclass answers 0 here,
    // without the error that slot-publicp reports.
    SLOT_DESC *slot = LookupClassSlot(cls, slotName, 0);
    return (slot != nullptr) && slot->publicSlot;
}

int TestSlotDirectAccess(DEFCLASS *cls, const char *slotName)
{
    SLOT_DESC *slot = LookupClassSlot(cls, slotName, 1);
    return (slot != nullptr) && (slot->publicSlot || (slot->ownerClass == cls));
}

// Asks whether the first class is a superclass of the second, so the arguments are swapped: the
// second must inherit from the first. TestSubclass passes them in their given order.
int TestSuperclass(DEFCLASS *first, DEFCLASS *second) { return InheritsFromClass(second, first); }

int TestSubclass(DEFCLASS *first, DEFCLASS *second) { return InheritsFromClass(first, second); }
