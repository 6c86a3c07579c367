// insfile.cpp: instance files (errors INSFILE). A text file holds one
// "([name] of class (slot value...)...)" form per instance and is read back
// through make-instance, with or without the creation messages; a binary
// file holds the atom-table section of the saved instances' atoms and one
// record per instance that refers to them by index.
#include "insfile.h"

#include <cstdio>
#include <cstring>

#include "argacces.h"
#include "atombin.h"
#include "binio.h"
#include "classcom.h"
#include "classfun.h"
#include "extnfunc.h"
#include "factmngr.h"
#include "inscrpsr.h"
#include "insfun.h"
#include "insmngr.h"
#include "memalloc.h"
#include "moduldef.h"
#include "multifld.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "symbol.h"
#include "sysdep.h"
#include "utility.h"

namespace {

// The 9 bytes before the version text of a binary instance file, and the
// version text itself, each with its zero byte.
const unsigned char BinaryInstancesPrefix[9] = {0x05, 0x06, 0x07, 'N', 'E', 'L', 'K', 'O', 0};
// The comparison in CheckBinaryInstanceHeader covers the zero byte too, so a file passes with
// exactly these six bytes after the prefix.
const unsigned char BinaryInstancesVersion[6] = {'V', '6', '.', '0', '0', 0};

// A binary record holds a slot count and each slot's value count in 16 bits.
constexpr uint32_t MAX_RECORD_COUNT = 0xFFFF;

struct defmodule *ModuleOfInstanceClass(DEFCLASS *cls) { return cls->header.moduleItem->theModule; }

// A text or symbol argument 1 naming a file; null after the type report.
const char *FileArgument(const char *functionName)
{
    DATA_OBJECT argument;
    if (!VerifyArgumentType(functionName, 1, SYMBOL_OR_STRING, &argument)) return nullptr;
    return ValueToString(argument.value);
}

// The print switches of a text instance file, restored on leaving.
class TextSaveSwitches
{
  public:
    // The initializer list copies the four switches before the body overwrites them, so the
    // destructor puts back what the caller had, whatever that was. Moving a copy into the body
    // after its assignment would save the new value instead.
    TextSaveSwitches()
        : escape_(EscapeStringsOnPrint), quote_(QuoteAddressesOnPrint),
          names_(InstanceAddressesAsNamesOnPrint), exact_(ExactFloatsOnPrint)
    {
        EscapeStringsOnPrint = 1;
        QuoteAddressesOnPrint = 1;
        InstanceAddressesAsNamesOnPrint = 1;
        ExactFloatsOnPrint = 1;
    }
    ~TextSaveSwitches()
    {
        EscapeStringsOnPrint = escape_;
        QuoteAddressesOnPrint = quote_;
        InstanceAddressesAsNamesOnPrint = names_;
        ExactFloatsOnPrint = exact_;
    }
    TextSaveSwitches(const TextSaveSwitches &) = delete;
    TextSaveSwitches &operator=(const TextSaveSwitches &) = delete;

  private:
    short escape_, quote_, names_, exact_;
};

// Closes the file, telling whether everything written reached it.
bool CloseWrittenFile(FILE *file)
{
    // Flushing comes first so that a failure on the last buffered bytes shows up in the result and
    // in ferror. The close stands in its own statement because it has to happen even when the
    // flush failed; joined by && it would be skipped and the file left open.
    bool written = (std::fflush(file) == 0) && (std::ferror(file) == 0);
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

// Looks at the expression node without evaluating it, so a variable or a call that would yield the
// same word does not match. A null node, meaning no such argument, gives false.
bool IsConstantSymbol(EXPRESSION *node, const char *text)
{
    return (node != nullptr) && (node->type == SYMBOL) && (std::strcmp(ValueToString(node->value), text) == 0);
}

// Tells whether a class name may not join the list. Without inherit just a repeated class counts;
// with inherit a superclass or subclass of a listed class counts too, since the walk down from one
// of them would reach the other. After A, for example, its subclass B is refused with inherit and
// accepted without.
bool RelatedToListed(DATA_OBJECT *list, DEFCLASS *cls, int inherit)
{
    for (DATA_OBJECT *entry = list; entry != nullptr; entry = entry->next) {
        auto *listed = (DEFCLASS *)entry->value;
        if (listed == cls) return true;
        if (inherit && (InheritsFromClass(cls, listed) || InheritsFromClass(listed, cls))) return true;
    }
    return false;
}

uint32_t VisitSavedInstancesOfClass(void *output, struct defmodule *current, int scope, DEFCLASS *cls,
                                    int inherit, int traversalId, INSTANCE_VISIT_OPERATION operation)
{
    // With multiple inheritance a class can be reached through several superclasses. The mark
    // makes the second arrival return 0, so its instances are neither written nor counted twice.
    if (TestTraversalMark(cls, traversalId)) return 0;
    SetTraversalMark(cls, traversalId);
    uint32_t count = 0;
    bool inScope = (scope == SAVE_LOCAL_INSTANCES) ? (ModuleOfInstanceClass(cls) == current)
                                                   : (DefclassVisibleInModule(cls, current) != 0);
    // Scope decides about the instances of this class alone: the subclasses below are still walked
    // when the class itself is out of scope, as one of them may belong to the current module. A
    // null operation counts without doing anything.
    if (inScope) {
        for (INSTANCE_REC *instance = NextInstanceOfClass(cls, nullptr); instance != nullptr;
             instance = NextInstanceOfClass(cls, instance)) {
            if (operation != nullptr) operation(output, instance);
            count++;
        }
    }
    if (inherit) {
        for (uint32_t i = 0; i < cls->directSubclassList.classCount; i++)
            count += VisitSavedInstancesOfClass(output, current, scope, cls->directSubclassList.classArray[i],
                                                inherit, traversalId, operation);
    }
    return count;
}

// --- text files ---------------------------------------------------------

void WriteInstanceTextTo(void *output, INSTANCE_REC *instance)
{
    // The output is the open FILE passed under the type of a logical name. SaveInstances sets the
    // same pointer as the direct save file before the walk starts, which is what makes writing to
    // it work.
    WriteInstanceText((const char *)output, instance);
}

// The function-call node of make-instance whose arguments a form fills.
EXPRESSION *MakeInstanceCallNode() { return NewExpressionNode(FUNCTION_CALL, LookupFunction("make-instance")); }

// Keeps an outer direct load file while an instance file is read.
class DirectLoadFile
{
  public:
    // The outer file is read before the new one is set, members being initialized ahead of the
    // constructor body. This lets a load nest: an init handler that loads another file gives the
    // outer load its own file back.
    explicit DirectLoadFile(FILE *file) : outer_(GetDirectLoadFile()) { SetDirectLoadFile(file); }
    ~DirectLoadFile() { SetDirectLoadFile(outer_); }
    DirectLoadFile(const DirectLoadFile &) = delete;
    DirectLoadFile &operator=(const DirectLoadFile &) = delete;

  private:
    FILE *outer_;
};

// Sets the global message switch for the life of the object: 1 from load-instances, 0 from
// restore-instances. The destructor restores it on each way out of the load, the early returns
// included.
class CreationMessages
{
  public:
    explicit CreationMessages(int messages) : saved_(CreationSendsMessages)
    {
        CreationSendsMessages = (short)messages;
    }
    ~CreationMessages() { CreationSendsMessages = saved_; }
    CreationMessages(const CreationMessages &) = delete;
    CreationMessages &operator=(const CreationMessages &) = delete;

  private:
    short saved_;
};

// Each form is read and made one evaluation level deeper than the load, so
// that the atoms its reading leaves unreferenced go in the clean-up after it
// rather than piling up for the whole file.
class FormLevel
{
  public:
    FormLevel() { EvaluationDepth++; }
    ~FormLevel() { EvaluationDepth--; }
    FormLevel(const FormLevel &) = delete;
    FormLevel &operator=(const FormLevel &) = delete;
};

// The forms of the open file, each made into an instance; the count made.
int32_t LoadFormsFrom(FILE *file, int messages)
{
    // The three guards in this function undo themselves in reverse order on every return: first
    // the evaluation level, then the message switch, then the direct load file.
    DirectLoadFile direct(file);
    const char *input = (const char *)file;
    // One call node serves the whole file. ParseInstanceFileForm fills its argument list for each
    // form, and the loop empties it again after the evaluation.
    EXPRESSION *call = MakeInstanceCallNode();
    struct scanToken token;
    CreationMessages switchMessages(messages);
    FormLevel level;
    ScanToken(input, &token);
    int32_t count = 0;
    // Reading stops at the end of the file or on a halt; a halt leaves the loop through the normal
    // exit with the instances counted so far.
    while ((token.type != END_OF_INPUT) && !HaltFlag) {
        if (token.type != LEFT_PAREN) {
            // What was read before a bad token stays made: the count returned covers the earlier
            // forms, and the error flag tells the command that the file was not finished.
            ReportSyntaxError("instance definition");
            FreeExpressionTree(call);
            FlagEvaluationError(1);
            return count;
        }
        // The call node is not freed on this path, unlike the one above. A null result follows the
        // convention given in the header for the creation parser, which frees the node itself.
        if (ParseInstanceFileForm(call, input) == nullptr) {
            FlagEvaluationError(1);
            return count;
        }
        DATA_OBJECT result;
        ComputeExpressionValue(call, &result);
        // A creation that ends without an instance (refused by its init
        // handler, say) makes nothing to count.
        if (!EvaluationErrorFlag && (result.type == INSTANCE_NAME)) count++;
        // The arguments go before the clean-up, and clearing the pointer leaves the node empty for
        // the next form. Without that, the free after the loop would reach the same arguments a
        // second time.
        FreeExpressionTree(call->argList);
        call->argList = nullptr;
        // The clean-up runs at the level of the load itself, one above the form, so that what the
        // form left behind counts as finished with. The level is raised again before the next
        // ScanToken, so that the token it reads belongs to the deeper level as well.
        EvaluationDepth--;
        PeriodicCleanup(0, 1);
        EvaluationDepth++;
        ScanToken(input, &token);
    }
    FreeExpressionTree(call);
    return count;
}

// --- binary files -------------------------------------------------------

// The state of the marking walk of a binary save.
uint64_t BinaryByteTotal = 0;
// Null as long as every instance marked so far fits the record fields. BinarySaveInstances clears
// it with the byte total before the marking walk and tests it before opening the file.
INSTANCE_REC *UnsavableInstance = nullptr;

// The value types a record carries as the index of their atom.
bool IsAtomValueType(int type)
{
    return (type == FLOAT) || (type == INTEGER) || (type == SYMBOL) || (type == STRING) || (type == INSTANCE_NAME);
}

void MarkSlotAtom(int type, void *value)
{
    // A value record takes 6 bytes, a 2-byte type and a 4-byte index. They are counted for every
    // type, because WriteSlotAtomBinary writes a record even for a value it cannot carry. An
    // instance address has its qualified name marked, as that is what gets written in its place.
    BinaryByteTotal += 6;
    if (type == INSTANCE_ADDRESS) MarkAtomNeeded(SYMBOL, QualifiedInstanceName((INSTANCE_REC *)value));
    else if (IsAtomValueType(type)) MarkAtomNeeded(type, value);
}

// The number of value records the slot takes up: 1 for a single-value slot, the field count for a
// multifield slot, which is 0 when it is empty.
uint32_t ValueCountOf(INSTANCE_SLOT_VALUE *slot)
{
    return slot->desc->multifieldSlot ? (uint32_t)((struct multifieldBlock *)slot->value)->fieldCount : 1;
}

// The first pass of a binary save. It marks each atom that WriteInstanceBinary will later ask an
// index for, so the two must cover the same names and values: an atom written there but not marked
// here would have no place in the atom tables.
void MarkInstanceAtoms(void *, INSTANCE_REC *instance)
{
    DEFCLASS *cls = instance->instanceClass;
    BinaryByteTotal += 8;
    MarkAtomNeeded(SYMBOL, instance->name);
    MarkAtomNeeded(SYMBOL, cls->header.name);
    // The byte total is a ceiling, not an exact size. An instance with two single-value slots adds
    // 8 + 12 + 14 + 12 = 46 here, while its record is 10 + 12 + 4 + 12 = 38 bytes long. The reader
    // accepts records that stay below the total, so a change to the record layout must not let
    // them grow past it.
    BinaryByteTotal += 6 * (uint64_t)cls->templateSlotCount + 14;
    // The slot count is written in 16 bits: 65535 slots still fit, 65536 would be cut to 0. The
    // same limit is applied to the value count of each slot below.
    if (cls->templateSlotCount > MAX_RECORD_COUNT) UnsavableInstance = instance;
    for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
        INSTANCE_SLOT_VALUE *slot = instance->slotAddresses[i];
        MarkAtomNeeded(SYMBOL, slot->desc->slotName->name);
        if (ValueCountOf(slot) > MAX_RECORD_COUNT) UnsavableInstance = instance;
        if (slot->desc->multifieldSlot) {
            auto *multifield = (struct multifieldBlock *)slot->value;
            for (int32_t k = 0; k < multifield->fieldCount; k++)
                MarkSlotAtom(multifield->fields[k].type, multifield->fields[k].value);
        } else {
            MarkSlotAtom((int)slot->type, slot->value);
        }
    }
    // The total is kept in 64 bits so that passing the 32-bit field of the file can be noticed
    // rather than wrapping. An instance already recorded for its counts is kept as the one to
    // report.
    if ((BinaryByteTotal > 0xFFFFFFFFu) && (UnsavableInstance == nullptr)) UnsavableInstance = instance;
}

// Writes the 6 bytes of one value. An instance address becomes an instance name, so it comes back
// from the file as a name and not as an address. Other types without an atom keep their type and
// get the index -1.
void WriteSlotAtomBinary(int type, void *value, FILE *file)
{
    if (IsAtomValueType(type)) {
        WriteBinaryUInt16(file, (uint16_t)type);
        WriteBinaryUInt32(file, AtomImageIndex(type, value));
    } else if (type == INSTANCE_ADDRESS) {
        WriteBinaryUInt16(file, INSTANCE_NAME);
        WriteBinaryUInt32(file, AtomImageIndex(SYMBOL, QualifiedInstanceName((INSTANCE_REC *)value)));
    } else {
        WriteBinaryUInt16(file, (uint16_t)type);
        WriteBinaryInt32(file, -1);
    }
}

// The second pass, one record per instance: name index, class index and slot count (10 bytes),
// then a name index and value count per slot (6 each), the sum of the value counts (4), and the
// values of all slots in a row (6 each). One single-value slot and one multifield of three fields
// give 10 + 12 + 4 + 24 = 50 bytes. TakeInstanceRecord reads the same layout and has to change
// with it.
void WriteInstanceBinary(void *output, INSTANCE_REC *instance)
{
    auto *file = (FILE *)output;
    DEFCLASS *cls = instance->instanceClass;
    WriteBinaryUInt32(file, AtomImageIndex(SYMBOL, instance->name));
    WriteBinaryUInt32(file, AtomImageIndex(SYMBOL, cls->header.name));
    WriteBinaryUInt16(file, (uint16_t)cls->templateSlotCount);
    // A record without slots ends after its count, with no value total behind it;
    // TakeInstanceRecord returns at the same point.
    if (cls->templateSlotCount == 0) return;
    uint32_t values = 0;
    for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
        INSTANCE_SLOT_VALUE *slot = instance->slotAddresses[i];
        WriteBinaryUInt32(file, AtomImageIndex(SYMBOL, slot->desc->slotName->name));
        WriteBinaryUInt16(file, (uint16_t)ValueCountOf(slot));
        values += ValueCountOf(slot);
    }
    // The sum lets the reader take all the values in one step and check them against the slot
    // counts.
    WriteBinaryUInt32(file, values);
    for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
        INSTANCE_SLOT_VALUE *slot = instance->slotAddresses[i];
        if (slot->desc->multifieldSlot) {
            auto *multifield = (struct multifieldBlock *)slot->value;
            for (int32_t k = 0; k < multifield->fieldCount; k++)
                WriteSlotAtomBinary(multifield->fields[k].type, multifield->fields[k].value, file);
        } else {
            WriteSlotAtomBinary((int)slot->type, slot->value, file);
        }
    }
}

void ReportBinaryInstanceSaveError(INSTANCE_REC *instance)
{
    WriteErrorHeader("INSFILE", 5, 0);
    WriteToLogicalName(LN_WERROR, "Function bsave-instances unable to save instance [");
    WriteToLogicalName(LN_WERROR, ValueToString(instance->name));
    WriteToLogicalName(LN_WERROR, "] of class ");
    PrintClassName(LN_WERROR, instance->instanceClass, 1);
    FlagEvaluationError(1);
}

// Unlike the report for saving, this one does not raise the error flag; BinaryLoadInstances does
// so when the load of a record returns false.
void ReportBinaryInstanceLoadError(SYMBOL_HN *name, DEFCLASS *cls)
{
    WriteErrorHeader("INSFILE", 4, 0);
    WriteToLogicalName(LN_WERROR, "Function bload-instances unable to load instance [");
    WriteToLogicalName(LN_WERROR, ValueToString(name));
    WriteToLogicalName(LN_WERROR, "] of class ");
    PrintClassName(LN_WERROR, cls, 1);
}

void ReportNotBinaryInstancesFile(const char *fileName, int number, const char *text)
{
    WriteErrorHeader("INSFILE", number, 0);
    WriteToLogicalName(LN_WERROR, fileName);
    WriteToLogicalName(LN_WERROR, text);
}

// Moves the reader past the 15 header bytes to the atom tables. The prefix is tested first, so a
// file of another kind is reported as no instances file, and one with the right prefix but other
// version bytes as incompatible. The caller raises the error flag.
bool CheckBinaryInstanceHeader(const char *fileName, struct binaryReader *reader)
{
    const unsigned char *prefix = ReadBinaryRun(reader, sizeof(BinaryInstancesPrefix));
    if ((prefix == nullptr) || (std::memcmp(prefix, BinaryInstancesPrefix, sizeof(BinaryInstancesPrefix)) != 0)) {
        ReportNotBinaryInstancesFile(fileName, 2, " file is not a binary instances file.\n");
        return false;
    }
    const unsigned char *version = ReadBinaryRun(reader, sizeof(BinaryInstancesVersion));
    if ((version == nullptr) ||
        (std::memcmp(version, BinaryInstancesVersion, sizeof(BinaryInstancesVersion)) != 0)) {
        ReportNotBinaryInstancesFile(fileName, 3, " file is not a compatible binary instances file.\n");
        return false;
    }
    return true;
}

// The instance part of a file read whole: bounded by the file's end and by
// the byte total, which the records may not exceed.
struct InstancePart {
    struct binaryReader *reader;
    uint64_t allowed;
    bool damaged = false;

    const unsigned char *Take(size_t length)
    {
        // Damage sticks: after one failed take the later ones fail too, so a caller may take
        // several runs and test them together. Comparing before subtracting keeps the unsigned
        // remainder from wrapping below zero.
        if (damaged || (length > allowed) || (length > BinaryBytesLeft(reader))) {
            damaged = true;
            return nullptr;
        }
        allowed -= length;
        return ReadBinaryRun(reader, length);
    }
};

// Puts the low byte first whatever the byte order of the machine: the bytes 0x34 0x12 give 0x1234.
uint16_t UInt16At(const unsigned char *bytes) { return (uint16_t)(bytes[0] | (bytes[1] << 8)); }

uint32_t UInt32At(const unsigned char *bytes)
{
    // Each byte is widened to unsigned before its shift. A plain byte would be promoted to int,
    // where a value of 0x80 or more shifted by 24 runs into the sign bit.
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
           ((uint32_t)bytes[3] << 24);
}

// One instance record, checked; the position of its slot and value records.
struct InstanceRecord {
    uint32_t name;
    uint32_t className;
    uint16_t slotCount;
    // Null when the record has no slots, like values below. Otherwise both point to the 6-byte
    // entries in the bytes taken from the reader, so a record is used while the reader is still
    // there.
    const unsigned char *slots;
    uint32_t valueCount;
    const unsigned char *values;
};

// Whether the file can carry a value of the type: atoms by index, external
// and fact addresses as their stand-ins.
bool CarriedType(uint16_t type)
{
    return IsAtomValueType(type) || (type == EXTERNAL_ADDRESS) || (type == FACT_ADDRESS);
}

// Whether a value record's type and index can stand in a file whose atom
// tables have these counts. A value the file cannot carry (a fuzzy value,
// say) is written with its type and the index -1: such a record is sound,
// but its instance cannot be loaded.
bool ValueRecordSound(const unsigned char *record, const struct atomTableArrays &atoms)
{
    uint16_t type = UInt16At(record);
    uint32_t index = UInt32At(record + 2);
    switch (type) {
    // Indices count from 0: with 10 floats in the table, 9 is the last one accepted. Symbols,
    // strings and instance names share the symbol table and its count.
    case FLOAT: return index < atoms.floatCount;
    case INTEGER: return index < atoms.integerCount;
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME: return index < atoms.symbolCount;
    case EXTERNAL_ADDRESS:
    case FACT_ADDRESS: return true;
    default: return index == NO_ATOM_INDEX;
    }
}

// Kept apart from the soundness check because the outcome differs: an unsound record makes the
// whole file refused before anything is made, whereas a value that is not carried stops the load
// at the instance that holds it.
bool AllValuesCarried(const InstanceRecord &record)
{
    for (uint32_t k = 0; k < record.valueCount; k++)
        if (!CarriedType(UInt16At(record.values + 6 * k))) return false;
    return true;
}


bool TakeInstanceRecord(InstancePart &part, const struct atomTableArrays &atoms, InstanceRecord *record)
{
    // Used by both the check and the load, so the two walk the records in the same steps. After a
    // false result the part may stand in the middle of a record, and both callers stop there.
    const unsigned char *head = part.Take(10);
    if (head == nullptr) return false;
    record->name = UInt32At(head);
    record->className = UInt32At(head + 4);
    record->slotCount = UInt16At(head + 8);
    record->slots = nullptr;
    record->valueCount = 0;
    record->values = nullptr;
    if ((record->name >= atoms.symbolCount) || (record->className >= atoms.symbolCount)) return false;
    if (record->slotCount == 0) return true;
    record->slots = part.Take(6 * (size_t)record->slotCount);
    // Both runs are taken before either is tested; if the slots failed, this take returns null as
    // well.
    const unsigned char *total = part.Take(4);
    if ((record->slots == nullptr) || (total == nullptr)) return false;
    uint64_t sum = 0;
    for (uint16_t i = 0; i < record->slotCount; i++) {
        if (UInt32At(record->slots + 6 * i) >= atoms.symbolCount) return false;
        // Adds up the value counts of the slots. Counts of 1, 3 and 0 must meet a stored total of
        // 4.
        sum += UInt16At(record->slots + 6 * i + 4);
    }
    record->valueCount = UInt32At(total);
    // The load steps through the values by the slot counts, so a smaller total would send it past
    // the end of the values taken here.
    if (sum != record->valueCount) return false;
    record->values = part.Take(6 * (size_t)record->valueCount);
    if (record->values == nullptr) return false;
    for (uint32_t k = 0; k < record->valueCount; k++)
        if (!ValueRecordSound(record->values + 6 * k, atoms)) return false;
    return true;
}

// Reads the byte total and the instance count; false for a negative count.
bool TakeInstancePartHeader(struct binaryReader *reader, uint32_t *total, int32_t *count)
{
    // The order of the two reads is the order in the file, the byte total ahead of the count; if
    // the first fails, the second is not tried.
    return ReadBinaryUInt32(reader, total) && ReadBinaryInt32(reader, count) && (*count >= 0);
}

// Whether the atom tables and every instance record of the file are sound,
// checked before anything is made.
bool BinaryInstanceFileSound(struct binaryReader reader)
{
    // The reader comes in by value, so the check advances a copy. The caller's own reader still
    // stands at the atom tables and reads them again, this time for real.
    struct atomTableArrays counts;
    if (!CheckAtomTables(&reader, &counts)) return false;
    uint32_t total;
    int32_t count;
    if (!TakeInstancePartHeader(&reader, &total, &count)) return false;
    // The part works on the local copy of the reader, and the byte total just read is its
    // allowance for all the records together.
    InstancePart part{&reader, total};
    for (int32_t i = 0; i < count; i++) {
        InstanceRecord record{};
        if (!TakeInstanceRecord(part, counts, &record)) return false;
    }
    // Part of the allowance may be left over here, which is normal, as the total a save writes is
    // larger than its records.
    return true;
}

// Indexes the atom arrays without a bound check of its own. It relies on TakeInstanceRecord having
// accepted the record and on AllValuesCarried having passed: a type that is not carried has the
// index -1 and would land in the default case, far outside the symbols.
void AtomOfBinaryRecord(const unsigned char *record, const struct atomTableArrays &atoms, struct fieldEntry *field)
{
    uint16_t type = UInt16At(record);
    uint32_t index = UInt32At(record + 2);
    field->type = type;
    switch (type) {
    case FLOAT: field->value = atoms.floats[index]; break;
    case INTEGER: field->value = atoms.integers[index]; break;
    case FACT_ADDRESS: field->value = &DummyFact; break;
    case EXTERNAL_ADDRESS: field->value = nullptr; break;
    default: field->value = atoms.symbols[index]; break;
    }
}

// The value of a slot from its value records: a multifield for a
// multifield slot, else the one value.
void BuildSlotValueFromAtoms(DATA_OBJECT *value, const unsigned char *records, uint16_t count, bool multifield,
                             const struct atomTableArrays &atoms)
{
    // A single-value slot whose record does not hold exactly one value, say 0 or 3, is built as a
    // multifield below, and StoreSlotValue is left to judge it.
    if (!multifield && (count == 1)) {
        struct fieldEntry field;
        AtomOfBinaryRecord(records, atoms, &field);
        value->type = field.type;
        value->value = field.value;
        return;
    }
    struct multifieldBlock *block = NewEphemeralMultifield(count);
    for (uint16_t k = 0; k < count; k++) AtomOfBinaryRecord(records + 6 * k, atoms, &block->fields[k]);
    value->type = MULTIFIELD;
    value->value = block;
    value->begin = 0;
    // An empty multifield gets begin 0 and end -1, a range with no fields; three fields give 0 to
    // 2.
    value->end = (int32_t)count - 1;
}

// Makes one instance from its (checked) record; false after a report.
bool LoadOneBinaryInstance(InstancePart &part, const struct atomTableArrays &atoms)
{
    // The whole file was checked before: a record that fails now is damage
    // the check missed, refused all the same.
    InstanceRecord record{};
    // Takes the record off the part even if its instance is refused further down, but the caller
    // stops at the first refusal anyway.
    if (!TakeInstanceRecord(part, atoms, &record)) return false;
    SYMBOL_HN *name = atoms.symbols[record.name];
    SYMBOL_HN *className = atoms.symbols[record.className];
    // The class is looked up by name as the current module sees it at load time, so the same file
    // can load in one module and fail in another.
    DEFCLASS *cls = LookupVisibleDefclass(ValueToString(className));
    if (cls == nullptr) {
        ReportClassNotFound("bload-instances", ValueToString(className));
        return false;
    }
    // Tested before the instance is constructed, so that nothing has to be undone. The loop below
    // pairs slots by position and needs the two counts to be equal.
    if ((record.slotCount != cls->templateSlotCount) || !AllValuesCarried(record)) {
        ReportBinaryInstanceLoadError(name, cls);
        return false;
    }
    INSTANCE_REC *instance = ConstructInstance(name, cls, 0);
    if (instance == nullptr) {
        ReportBinaryInstanceLoadError(name, cls);
        return false;
    }
    const unsigned char *values = record.values;
    for (uint16_t i = 0; i < record.slotCount; i++) {
        INSTANCE_SLOT_VALUE *slot = instance->slotAddresses[i];
        uint16_t count = UInt16At(record.slots + 6 * i + 4);
        bool stored = false;
        // Atoms with the same text are one shared entry, so comparing pointers compares names.
        // Slots must also be in the saved order: a class since redefined with its slots rearranged
        // is refused even though the names are the same.
        if (atoms.symbols[UInt32At(record.slots + 6 * i)] == slot->desc->slotName->name) {
            DATA_OBJECT value;
            BuildSlotValueFromAtoms(&value, values, count, slot->desc->multifieldSlot != 0, atoms);
            stored = StoreSlotValue(instance, slot, &value, "bload-instances") != 0;
        }
        if (!stored) {
            ReportBinaryInstanceLoadError(name, cls);
            // An instance with some slots stored is not left behind. Instances from earlier
            // records of the file stay.
            RemoveInstance(instance);
            return false;
        }
        // Steps over the values of this slot to those of the next: a slot with 3 values moves the
        // position by 18 bytes, an empty one by none.
        values += 6 * (size_t)count;
    }
    return true;
}

} // namespace

void RegisterInstanceFileCommands(void)
{
    RegisterRestrictedFunction("save-instances", 'l', NELKO_FN(SaveInstancesCommand), "SaveInstancesCommand",
                               "1*wk");
    RegisterRestrictedFunction("load-instances", 'l', NELKO_FN(LoadInstancesCommand), "LoadInstancesCommand",
                               "11k");
    RegisterRestrictedFunction("restore-instances", 'l', NELKO_FN(RestoreInstancesCommand),
                               "RestoreInstancesCommand", "11k");
    RegisterRestrictedFunction("bsave-instances", 'l', NELKO_FN(BinarySaveInstancesCommand),
                               "BinarySaveInstancesCommand", "1*wk");
    RegisterRestrictedFunction("bload-instances", 'l', NELKO_FN(BinaryLoadInstancesCommand),
                               "BinaryLoadInstancesCommand", "11k");
}

int32_t SaveInstancesCommand(void) { return ParseInstanceSaveArguments("save-instances", SaveInstances); }

int32_t BinarySaveInstancesCommand(void)
{
    return ParseInstanceSaveArguments("bsave-instances", BinarySaveInstances);
}

// Shared by the two save commands, which differ in the name used in messages and in the operation
// that does the saving. With a file name alone, the scope is local and no class is named, so the
// local instances of every class are saved.
int32_t ParseInstanceSaveArguments(const char *functionName, INSTANCE_SAVE_OPERATION save)
{
    const char *fileName = FileArgument(functionName);
    if (fileName == nullptr) return 0;
    int scope = SAVE_LOCAL_INSTANCES;
    EXPRESSION *classNames = nullptr;
    int inherit = 0;
    if (CallArgumentCount() > 1) {
        DATA_OBJECT argument;
        bool symbol = VerifyArgumentType(functionName, 2, SYMBOL, &argument) != 0;
        const char *word = symbol ? ValueToString(argument.value) : "";
        if (std::strcmp(word, "local") == 0) {
            scope = SAVE_LOCAL_INSTANCES;
        } else if (std::strcmp(word, "visible") == 0) {
            scope = SAVE_VISIBLE_INSTANCES;
        } else {
            ReportArgumentTypeError(functionName, 2, "symbol \"local\" or \"visible\"");
            FlagEvaluationError(1);
            return 0;
        }
        // The class names are handed on as expressions and evaluated later, in BuildSaveClassList.
        // The count test above ensures a second argument exists; without a third the result is
        // null.
        classNames = CurrentCallExpression->argList->nextArg->nextArg;
        // The word counts as the keyword if a class name follows it. As the last argument it is
        // taken for the name of a class, so "local inherit" looks for a class called inherit,
        // while "local inherit A" saves A and its subclasses.
        if (IsConstantSymbol(classNames, "inherit") && (classNames->nextArg != nullptr)) {
            inherit = 1;
            classNames = classNames->nextArg;
        }
    }
    return save(fileName, scope, classNames, inherit);
}

// Returns null both for an empty list of names and after an error. Callers tell the two apart by
// testing classNames: names given but no list means failure.
DATA_OBJECT *BuildSaveClassList(const char *functionName, EXPRESSION *classNames, int scope, int inherit)
{
    DATA_OBJECT *list = nullptr;
    DATA_OBJECT *last = nullptr;
    // The argument number for error reports: the file is 1 and the scope 2, so the class names
    // start at 3, or at 4 after the inherit keyword.
    int position = inherit ? 4 : 3;
    for (EXPRESSION *name = classNames; name != nullptr; name = name->nextArg, position++) {
        DATA_OBJECT value;
        ComputeExpressionValue(name, &value);
        if (EvaluationErrorFlag) {
            // Entries collected so far hold their classes, so each way out on an error has to free
            // the list to release them.
            FreeSaveClassList(list);
            return nullptr;
        }
        DEFCLASS *cls = nullptr;
        if (value.type == SYMBOL) {
            const char *text = ValueToString(value.value);
            // With local scope a class must belong to the current module itself; with visible
            // scope an imported one is found too.
            cls = (scope == SAVE_LOCAL_INSTANCES) ? LookupDefclassOfModule(QueryCurrentModule(), text)
                                                  : LookupVisibleDefclass(text);
        }
        // The null test has to come first, as the others look into the class. An abstract class is
        // accepted with inherit, where the walk goes on to its subclasses. A value that is not a
        // symbol left cls null and gets the same report.
        if ((cls == nullptr) || (!inherit && cls->abstractClass) || RelatedToListed(list, cls, inherit)) {
            ReportArgumentTypeError(functionName, position,
                                    inherit ? "valid class name" : "valid concrete class name");
            FreeSaveClassList(list);
            FlagEvaluationError(1);
            return nullptr;
        }
        auto *entry = (DATA_OBJECT *)GetPoolBlock(sizeof(DATA_OBJECT));
        *entry = DATA_OBJECT{};
        entry->type = DEFCLASS_PTR;
        entry->value = cls;
        // Later class names may run user code: the listed classes stay.
        HoldDefclass(cls);
        // Appending at the end keeps the order of the arguments, which is the order the classes
        // are written in.
        if (last == nullptr) list = entry;
        else last->next = entry;
        last = entry;
    }
    return list;
}

// Gives up the hold taken on each class, so it must come after the last walk over the list. A null
// list is fine and does nothing.
void FreeSaveClassList(DATA_OBJECT *list)
{
    while (list != nullptr) {
        DATA_OBJECT *next = list->next;
        ReleaseDefclass((DEFCLASS *)list->value);
        ReturnPoolBlock(list, sizeof(DATA_OBJECT));
        list = next;
    }
}

// Returns how many instances were visited. The binary save calls it twice with stopOnHalt 0,
// because a halt noticed in just one of the passes would make the records disagree with the marks
// and the count; the text save has a single pass and may stop early.
uint32_t VisitSavedInstances(void *output, int scope, DATA_OBJECT *classList, int inherit, int stopOnHalt,
                             INSTANCE_VISIT_OPERATION operation)
{
    struct defmodule *current = QueryCurrentModule();
    uint32_t count = 0;
    if (classList != nullptr) {
        // One traversal id covers the whole list, so a class reachable from two entries is visited
        // once.
        int id = ObtainTraversalId();
        if (id == -1) return 0;
        for (DATA_OBJECT *entry = classList; entry != nullptr; entry = entry->next) {
            if (stopOnHalt && HaltFlag) break;
            count += VisitSavedInstancesOfClass(output, current, scope, (DEFCLASS *)entry->value, inherit, id,
                                                operation);
        }
        ReleaseTraversalId();
        return count;
    }
    // Without a class list the walk covers the instances visible from the current module, and
    // local scope then drops those whose class belongs to another module. The inherit argument
    // plays no part here.
    for (INSTANCE_REC *instance = NextVisibleInstance(nullptr); instance != nullptr;
         instance = NextVisibleInstance(instance)) {
        if (stopOnHalt && HaltFlag) break;
        if ((scope == SAVE_LOCAL_INSTANCES) && (ModuleOfInstanceClass(instance->instanceClass) != current))
            continue;
        if (operation != nullptr) operation(output, instance);
        count++;
    }
    return count;
}

int32_t SaveInstances(const char *fileName, int scope, EXPRESSION *classNames, int inherit)
{
    // The list is built before the file is opened, since mode "w" empties an existing file: a
    // mistyped class name leaves the old contents alone.
    DATA_OBJECT *classList = BuildSaveClassList("save-instances", classNames, scope, inherit);
    if ((classNames != nullptr) && (classList == nullptr)) return 0;
    FILE *file = SystemOpenFile(fileName, "w");
    if (file == nullptr) {
        ReportFileOpenFailure("save-instances", fileName);
        FreeSaveClassList(classList);
        FlagEvaluationError(1);
        return 0;
    }
    uint32_t count;
    {
        // The inner block limits the print switches and the direct save file to the writing
        // itself, so the error reports further down are printed with the settings of the caller.
        TextSaveSwitches switches;
        FILE *outer = GetDirectSaveFile();
        SetDirectSaveFile(file);
        count = VisitSavedInstances(file, scope, classList, inherit, 1, WriteInstanceTextTo);
        SetDirectSaveFile(outer);
    }
    FreeSaveClassList(classList);
    // A write that failed (a full disk) is no success.
    if (!CloseWrittenFile(file)) {
        ReportFileOpenFailure("save-instances", fileName);
        FlagEvaluationError(1);
        return 0;
    }
    return (int32_t)count;
}

// Writes a form that the text load reads back, such as ([p1] of POINT, then a line (x 1) and a
// line (tags red blue)), with a blank line after it. Whether strings are escaped and addresses
// written as names depends on the print switches set by the caller.
void WriteInstanceText(const char *logicalName, INSTANCE_REC *instance)
{
    DEFCLASS *cls = instance->instanceClass;
    WriteToLogicalName(logicalName, "([");
    WriteToLogicalName(logicalName, ValueToString(instance->name));
    WriteToLogicalName(logicalName, "] of ");
    WriteToLogicalName(logicalName, ValueToString(cls->header.name));
    for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
        INSTANCE_SLOT_VALUE *slot = instance->slotAddresses[i];
        WriteToLogicalName(logicalName, "\n   (");
        WriteToLogicalName(logicalName, ValueToString(slot->desc->slotName->name));
        if (slot->type != MULTIFIELD) {
            WriteToLogicalName(logicalName, " ");
            WriteAtom(logicalName, (int)slot->type, slot->value);
        } else {
            auto *multifield = (struct multifieldBlock *)slot->value;
            // An empty multifield leaves just the slot name, as in (tags). The test also keeps an
            // end index of -1 from being passed on.
            if (multifield->fieldCount > 0) {
                WriteToLogicalName(logicalName, " ");
                WriteMultifield(logicalName, multifield, 0, multifield->fieldCount - 1, 0);
            }
        }
        WriteToLogicalName(logicalName, ")");
    }
    WriteToLogicalName(logicalName, ")\n\n");
}

int32_t LoadInstancesCommand(void)
{
    const char *fileName = FileArgument("load-instances");
    if (fileName == nullptr) return 0;
    int32_t count = LoadInstances(fileName);
    // Comes in addition to the message of the actual error. The count is returned all the same:
    // instances made before the error remain, and -1 stands for a file that could not be opened.
    if (EvaluationErrorFlag) ReportIncompleteFileProcessing("load-instances", fileName);
    return count;
}

int32_t RestoreInstancesCommand(void)
{
    const char *fileName = FileArgument("restore-instances");
    if (fileName == nullptr) return 0;
    int32_t count = RestoreInstances(fileName);
    if (EvaluationErrorFlag) ReportIncompleteFileProcessing("restore-instances", fileName);
    return count;
}

int32_t LoadInstances(const char *fileName) { return LoadInstanceForms(fileName, 1); }

int32_t RestoreInstances(const char *fileName) { return LoadInstanceForms(fileName, 0); }

int32_t LoadInstanceForms(const char *fileName, int messages)
{
    FILE *file = SystemOpenFile(fileName, "r");
    if (file == nullptr) {
        // The error flag makes the calling command add its report, and -1 sets this case apart
        // from a file that held no instances.
        FlagEvaluationError(1);
        return -1;
    }
    int32_t count = LoadFormsFrom(file, messages);
    // By now the guards inside LoadFormsFrom have put the outer direct load file back, so the file
    // closed here is no longer set anywhere as the one being read.
    std::fclose(file);
    return count;
}

void ReportIncompleteFileProcessing(const char *functionName, const char *fileName)
{
    WriteErrorHeader("INSFILE", 1, 0);
    WriteToLogicalName(LN_WERROR, "Function ");
    WriteToLogicalName(LN_WERROR, functionName);
    WriteToLogicalName(LN_WERROR, " could not completely process file ");
    WriteToLogicalName(LN_WERROR, fileName);
    WriteToLogicalName(LN_WERROR, ".\n");
    FlagEvaluationError(1);
}

int32_t BinaryLoadInstancesCommand(void)
{
    const char *fileName = FileArgument("bload-instances");
    if (fileName == nullptr) return 0;
    int32_t count = BinaryLoadInstances(fileName);
    if (EvaluationErrorFlag) ReportIncompleteFileProcessing("bload-instances", fileName);
    return count;
}

int32_t BinarySaveInstances(const char *fileName, int scope, EXPRESSION *classNames, int inherit)
{
    DATA_OBJECT *classList = BuildSaveClassList("bsave-instances", classNames, scope, inherit);
    if ((classNames != nullptr) && (classList == nullptr)) return 0;

    // Both variables outlive a save, so they are reset before each marking walk, and so are the
    // atom marks. A mark left from earlier would put atoms into the file that no saved instance
    // uses.
    BinaryByteTotal = 0;
    UnsavableInstance = nullptr;
    ResetAtomNeededMarks();
    uint32_t count = VisitSavedInstances(nullptr, scope, classList, inherit, 0, MarkInstanceAtoms);
    // Counts that the record fields cannot hold would make a damaged file.
    if (UnsavableInstance != nullptr) {
        // Refusing here, before the file is opened, leaves an existing file of that name as it
        // was.
        ReportBinaryInstanceSaveError(UnsavableInstance);
        FreeSaveClassList(classList);
        return 0;
    }

    FILE *file = SystemOpenFile(fileName, "wb");
    if (file == nullptr) {
        ReportFileOpenFailure("bsave-instances", fileName);
        FreeSaveClassList(classList);
        FlagEvaluationError(1);
        return 0;
    }
    // The parts follow in the order BinaryLoadInstances takes them: prefix, version, atom tables,
    // byte total, instance count, records.
    WriteBinaryBytes(file, BinaryInstancesPrefix, sizeof(BinaryInstancesPrefix));
    WriteBinaryBytes(file, BinaryInstancesVersion, sizeof(BinaryInstancesVersion));
    // Numbering needs the finished marks, and both the tables and AtomImageIndex need the numbers.
    // RestoreAtomBuckets therefore waits until the last record is written.
    NumberAtomsForImage(0);
    WriteAtomTables(file);
    // The cast loses nothing: a total beyond 32 bits was recorded as an unsavable instance and has
    // already ended the save.
    WriteBinaryUInt32(file, (uint32_t)BinaryByteTotal);
    WriteBinaryInt32(file, (int32_t)count);
    // The same arguments as in the marking walk give the same instances in the same order, so the
    // number of records matches the count written just before.
    VisitSavedInstances(file, scope, classList, inherit, 0, WriteInstanceBinary);
    RestoreAtomBuckets();
    FreeSaveClassList(classList);
    if (!CloseWrittenFile(file)) {
        ReportFileOpenFailure("bsave-instances", fileName);
        FlagEvaluationError(1);
        return 0;
    }
    return (int32_t)count;
}

int32_t BinaryLoadInstances(const char *fileName)
{
    struct binaryReader reader;
    // The three failures up to the soundness check return -1 with nothing made. From there on the
    // result is the number of instances loaded, also after an error.
    if (!ReadBinaryFile("bload-instances", fileName, &reader)) {
        FlagEvaluationError(1);
        return -1;
    }
    if (!CheckBinaryInstanceHeader(fileName, &reader)) {
        FreeBinaryReader(&reader);
        FlagEvaluationError(1);
        return -1;
    }
    // A short or damaged file is refused before any atom or instance is made.
    if (!BinaryInstanceFileSound(reader)) {
        ReportNotBinaryInstancesFile(fileName, 2, " file is not a binary instances file.\n");
        FreeBinaryReader(&reader);
        FlagEvaluationError(1);
        return -1;
    }
    struct atomTableArrays atoms;
    ReadAtomTables(&reader, &atoms);
    uint32_t total;
    int32_t count;
    // The result can be ignored because BinaryInstanceFileSound has read these same bytes and
    // rejected a negative count.
    TakeInstancePartHeader(&reader, &total, &count);
    InstancePart part{&reader, total};
    int32_t loaded = 0;
    while (loaded < count) {
        // The first record that fails ends the load, as the ones after it are not tried. The
        // instances already made stay and are counted; the error flag tells the command to report
        // the file as incomplete.
        if (!LoadOneBinaryInstance(part, atoms)) {
            FlagEvaluationError(1);
            break;
        }
        loaded++;
    }
    FreeAtomTableArrays(&atoms);
    FreeBinaryReader(&reader);
    return loaded;
}
