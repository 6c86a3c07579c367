// classini.cpp: the set-up of the object system: the defclass construct
// kind with its module item, clear and save functions, watch items and
// language functions, the class-reference expression type, the scope maps
// of classes, and the system classes every clear builds; the set-ups of
// instances, message handlers and definstances. Those of queries and object
// patterns register here, in their places, as they are built.
#include "classini.h"

#include <vector>

#include "classcom.h"
#include "classexm.h"
#include "classfun.h"
#include "classinf.h"
#include "classpsr.h"
#include "constrct.h"
#include "cstrcpsr.h"
#include "defins.h"
#include "extnfunc.h"
#include "inscom.h"
#include "insfun.h"
#include "insmngr.h"
#include "insquery.h"
#include "memalloc.h"
#include "moduldef.h"
#include "modulpsr.h"
#include "modulutl.h"
#include "msgcom.h"
#include "msgpass.h"
#include "objrtbld.h"
#include "watch.h"

// Registers classes with the rest of the system and builds the predefined ones.
// InitializeObjectSystem runs the set-ups in order; SetupDefclassConstruct registers the functions
// that are called later, when a clear or a new module occurs. On a clear, ClassesClearReady
// decides whether it may go ahead, and BuildPredefinedClasses creates the system classes from the
// top of the hierarchy down. When a module is defined, UpdateDefclassScopes records in each
// class's scope map whether that module sees the class.
SYMBOL_HN *IsaSymbol = nullptr;
SYMBOL_HN *NameSymbol = nullptr;
SYMBOL_HN *InitialObjectSymbol = nullptr;

// Indexed by primitive type code and filled by BuildPredefinedClasses, so the entries are null
// until that has run; each later run replaces them with newly built classes.
DEFCLASS *PrimitiveTypeClasses[PRIMITIVE_CLASS_COUNT] = {};

struct constructKind *DefclassConstruct = nullptr;
// Stays -1 until SetupDefclassConstruct registers the module item.
int DefclassModuleIndex = -1;

short WatchInstancesFlag = 0;
short WatchSlotsFlag = 0;

namespace {

// The construct kind and the evaluator see classes as untyped records.
void *FindDefclass(const char *name) { return LookupDefclassInCurrentModule(name); }
void *NextDefclassConstruct(void *cls) { return NextDefclass((DEFCLASS *)cls); }
int DefclassConstructDeletable(void *cls) { return DefclassDeletable((DEFCLASS *)cls); }
int DeleteDefclassConstruct(void *cls) { return DeleteDefclass((DEFCLASS *)cls); }
void FreeDefclassConstruct(void *cls) { FreeDefclass((DEFCLASS *)cls); }
void LowerClassReference(void *cls) { LowerDefclassBusyCount((DEFCLASS *)cls); }
void RaiseClassReference(void *cls) { RaiseDefclassBusyCount((DEFCLASS *)cls); }

// The two functions given here lower and raise the busy count of the class referred to, in that
// order, so a counted reference in an expression keeps the class from being deleted.
struct primitiveTypeRecord ClassReferenceType = {
    (unsigned short)(DEFCLASS_PTR | SELF_EVALUATING_FLAG),
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    LowerClassReference,
    RaiseClassReference,
    {nullptr, nullptr, nullptr, nullptr}};

// Returns the address of the embedded header, and FreeDefclassModule gives that same address back
// as the whole record. The header must therefore remain the first member of the record.
struct defmoduleItemHeader *AllocateDefclassModule()
{
    DEFCLASS_MODULE *header = NewPoolRecord(defclassModule);
    header->header.theModule = nullptr;
    header->header.firstItem = nullptr;
    header->header.lastItem = nullptr;
    return &header->header;
}

void FreeDefclassModule(struct defmoduleItemHeader *header)
{
    DiscardModuleConstructs(header, FreeDefclassConstruct);
    ReleaseSlotName(LookupSlotNameById(ISA_SLOT_ID));
    ReleaseSlotName(LookupSlotNameById(NAME_SLOT_ID));
    FreePoolRecord(defclassModule, header);
}

// One byte with bit 0 set: the class is visible in module 0. The count is raised for the class
// that will hold the map, and UpdateDefclassScopes drops that reference when it replaces the map.
BITMAP_HN *ScopeMapOfOneModule()
{
    unsigned char map = 1;
    BITMAP_HN *atom = InternBitMap(&map, 1);
    atom->count++;
    return atom;
}

// The class information functions repeat their own command names as text for error reports, so a
// command renamed here must be renamed there as well. The letter after the name has to suit the
// function: in classinf.h those with 'm' fill a DATA_OBJECT and those with 'b' return an int.
void RegisterDefclassFunctions()
{
    RegisterRestrictedFunction("undefclass", 'v', NELKO_FN(UndefclassCommand), "UndefclassCommand",
                               "11w");
    RegisterSaveFunction("defclass", SaveDefclasses, 10);
    RegisterRestrictedFunction("list-defclasses", 'v', NELKO_FN(ListDefclassesCommand),
                               "ListDefclassesCommand", "01");
    RegisterRestrictedFunction("ppdefclass", 'v', NELKO_FN(PPDefclassCommand), "PPDefclassCommand",
                               "11w");
    RegisterRestrictedFunction("describe-class", 'v', NELKO_FN(DescribeClassCommand),
                               "DescribeClassCommand", "11w");
    RegisterRestrictedFunction("browse-classes", 'v', NELKO_FN(BrowseClassesCommand),
                               "BrowseClassesCommand", "01w");
    RegisterRestrictedFunction("get-defclass-list", 'm', NELKO_FN(GetDefclassListFunction),
                               "GetDefclassListFunction", "01");
    RegisterRestrictedFunction("superclassp", 'b', NELKO_FN(SuperclassPCommand),
                               "SuperclassPCommand", "22w");
    RegisterRestrictedFunction("subclassp", 'b', NELKO_FN(SubclassPCommand), "SubclassPCommand",
                               "22w");
    RegisterRestrictedFunction("class-existp", 'b', NELKO_FN(ClassExistPCommand),
                               "ClassExistPCommand", "11w");
    RegisterRestrictedFunction("message-handler-existp", 'b', NELKO_FN(MessageHandlerExistPCommand),
                               "MessageHandlerExistPCommand", "23w");
    RegisterRestrictedFunction("class-abstractp", 'b', NELKO_FN(ClassAbstractPCommand),
                               "ClassAbstractPCommand", "11w");
    RegisterRestrictedFunction("class-reactivep", 'b', NELKO_FN(ClassReactivePCommand),
                               "ClassReactivePCommand", "11w");
    RegisterRestrictedFunction("class-slots", 'm', NELKO_FN(ClassSlotsCommand), "ClassSlotsCommand",
                               "12w");
    RegisterRestrictedFunction("class-superclasses", 'm', NELKO_FN(ClassSuperclassesCommand),
                               "ClassSuperclassesCommand", "12w");
    RegisterRestrictedFunction("class-subclasses", 'm', NELKO_FN(ClassSubclassesCommand),
                               "ClassSubclassesCommand", "12w");
    // The command also has a form without arguments, which lists the handlers of every class in
    // the current module.
    RegisterRestrictedFunction("get-defmessage-handler-list", 'm',
                               NELKO_FN(GetDefmessageHandlersListCmd),
                               "GetDefmessageHandlersListCmd", "02w");
    RegisterRestrictedFunction("slot-existp", 'b', NELKO_FN(SlotExistPCommand), "SlotExistPCommand",
                               "23w");
    RegisterRestrictedFunction("slot-facets", 'm', NELKO_FN(SlotFacetsCommand), "SlotFacetsCommand",
                               "22w");
    RegisterRestrictedFunction("slot-sources", 'm', NELKO_FN(SlotSourcesCommand),
                               "SlotSourcesCommand", "22w");
    RegisterRestrictedFunction("slot-types", 'm', NELKO_FN(SlotTypesCommand), "SlotTypesCommand",
                               "22w");
    RegisterRestrictedFunction("slot-allowed-values", 'm', NELKO_FN(SlotAllowedValuesCommand),
                               "SlotAllowedValuesCommand", "22w");
    RegisterRestrictedFunction("slot-range", 'm', NELKO_FN(SlotRangeCommand), "SlotRangeCommand",
                               "22w");
    RegisterRestrictedFunction("slot-cardinality", 'm', NELKO_FN(SlotCardinalityCommand),
                               "SlotCardinalityCommand", "22w");
    RegisterRestrictedFunction("slot-writablep", 'b', NELKO_FN(SlotWritablePCommand),
                               "SlotWritablePCommand", "22we");
    RegisterRestrictedFunction("slot-initablep", 'b', NELKO_FN(SlotInitablePCommand),
                               "SlotInitablePCommand", "22we");
    RegisterRestrictedFunction("slot-publicp", 'b', NELKO_FN(SlotPublicPCommand),
                               "SlotPublicPCommand", "22we");
    RegisterRestrictedFunction("slot-direct-accessp", 'b', NELKO_FN(SlotDirectAccessPCommand),
                               "SlotDirectAccessPCommand", "22we");
    RegisterRestrictedFunction("defclass-module", 'w', NELKO_FN(GetDefclassModuleCommand),
                               "GetDefclassModuleCommand", "11w");
}

} // namespace

// The count raised here is not lowered again in this code, so the atom outlives any reclaiming of
// unused symbols and the global pointers to it stay valid.
SYMBOL_HN *PermanentSymbol(const char *text)
{
    SYMBOL_HN *atom = InternSymbol(text);
    atom->count++;
    return atom;
}

void InitializeObjectSystem(void)
{
    // The symbols come before the set-ups because the functions registered there rely on them;
    // BuildPredefinedClasses, for one, enters IsaSymbol and NameSymbol in the slot-name table.
    IsaSymbol = PermanentSymbol("is-a");
    NameSymbol = PermanentSymbol("name");
    InitialObjectSymbol = PermanentSymbol("initial-object");
    SetupDefclassConstruct();
    RegisterInstanceFunctions();
    SetupHandlerSupport();
    SetupDefinstancesConstruct();
    SetupInstanceQueries();
    // The binary-image and constructs-to-C items of classes.
    InitializeObjectPatterns();
}

void SetupDefclassConstruct(void)
{
    RegisterPrimitiveType(&ClassReferenceType, DEFCLASS_PTR);
    // The two function arguments create and free a module's class list; the index returned
    // identifies the defclass item within a module.
    DefclassModuleIndex = AddModuleItemKind("defclass", AllocateDefclassModule, FreeDefclassModule,
                                            nullptr, nullptr, FindDefclass);
    DefclassConstruct = RegisterConstructKind(
        "defclass", "defclasses", ParseDefclass, FindDefclass, ConstructNameSymbol,
        ConstructPrettyForm, ConstructModuleItemHeader, NextDefclassConstruct, LinkNextConstruct,
        DefclassConstructDeletable, DeleteDefclassConstruct, FreeDefclassConstruct);
    // The two registrations split the work of a clear: the first function can refuse it by
    // returning 0, and the second rebuilds the system classes.
    RegisterClearReadyFunction("defclass", ClassesClearReady, 0);
    RegisterClearFunction("defclass", BuildPredefinedClasses, 0);
    InitializeClassTables();
    DeclarePortableConstruct("defclass", SYMBOL);
    // The scope maps hold a bit for each module, so they have to be brought up to date whenever
    // one is defined.
    RegisterModuleDefinedHook("defclass", UpdateDefclassScopes, 0);
    RegisterDefclassFunctions();
    // Both watch items share the same change and show functions and differ in their code, 0 for
    // instances and 1 for slots, and in the flag they control.
    RegisterWatchItem("instances", 0, &WatchInstancesFlag, 75, ChangeDefclassWatchItem,
                      ShowDefclassWatchItem);
    RegisterWatchItem("slots", 1, &WatchSlotsFlag, 74, ChangeDefclassWatchItem,
                      ShowDefclassWatchItem);
}

// Builds an abstract, non-reactive system class below at most one superclass. The superclass must
// already have its complete precedence list, because the list is copied here and later additions
// to it do not reach the new class.
DEFCLASS *NewSystemClass(const char *name, DEFCLASS *superclass)
{
    DEFCLASS *cls = NewDefclass(InternSymbol(name));
    cls->abstractClass = 1;
    cls->reactiveClass = 0;
    // The name is counted and the class marked installed by hand, without a call to
    // InstallDefclassAtoms.
    cls->header.name->count++;
    cls->installed = 1;
    cls->systemClass = 1;
    // The class itself has to be entry 0: CollectSuperclasses and CollectSlotSources start at 1 to
    // skip it. The superclass's whole list follows, so INTEGER gets INTEGER NUMBER PRIMITIVE
    // OBJECT.
    InsertClassLink(&cls->precedenceList, cls, -1);
    if (superclass != nullptr) {
        InsertClassLink(&cls->directSuperclassList, superclass, -1);
        // Links are kept in both directions; walks down the hierarchy use only the subclass side.
        InsertClassLink(&superclass->directSubclassList, cls, -1);
        for (uint32_t i = 0; i < superclass->precedenceList.classCount; i++)
            InsertClassLink(&cls->precedenceList, superclass->precedenceList.classArray[i], -1);
    }
    HashDefclass(cls);
    cls->scopeMap = ScopeMapOfOneModule();
    return cls;
}

void BuildPredefinedClasses(void)
{
    // The two slot names are entered under fixed ids, so that code can find them by ISA_SLOT_ID
    // and NAME_SLOT_ID.
    AddSlotName(IsaSymbol, ISA_SLOT_ID, 1);
    AddSlotName(NameSymbol, NAME_SLOT_ID, 1);

    DEFCLASS *object = NewSystemClass("OBJECT", nullptr);
    DEFCLASS *primitive = NewSystemClass("PRIMITIVE", object);
    DEFCLASS *user = NewSystemClass("USER", object);
    DEFCLASS *number = NewSystemClass("NUMBER", primitive);
    PrimitiveTypeClasses[INTEGER] = NewSystemClass("INTEGER", number);
    PrimitiveTypeClasses[FLOAT] = NewSystemClass("FLOAT", number);
    DEFCLASS *lexeme = NewSystemClass("LEXEME", primitive);
    PrimitiveTypeClasses[SYMBOL] = NewSystemClass("SYMBOL", lexeme);
    PrimitiveTypeClasses[STRING] = NewSystemClass("STRING", lexeme);
    PrimitiveTypeClasses[MULTIFIELD] = NewSystemClass("MULTIFIELD", primitive);
    DEFCLASS *address = NewSystemClass("ADDRESS", primitive);
    PrimitiveTypeClasses[EXTERNAL_ADDRESS] = NewSystemClass("EXTERNAL-ADDRESS", address);
    PrimitiveTypeClasses[FACT_ADDRESS] = NewSystemClass("FACT-ADDRESS", address);
    DEFCLASS *instance = NewSystemClass("INSTANCE", primitive);
    DEFCLASS *instanceAddress = NewSystemClass("INSTANCE-ADDRESS", instance);
    PrimitiveTypeClasses[INSTANCE_ADDRESS] = instanceAddress;
    PrimitiveTypeClasses[INSTANCE_NAME] = NewSystemClass("INSTANCE-NAME", instance);
    DEFCLASS *initialObject = NewSystemClass("INITIAL-OBJECT", user);

    // INITIAL-OBJECT departs from what NewSystemClass sets: it is concrete and reactive.
    initialObject->abstractClass = 0;
    initialObject->reactiveClass = 1;

    // INSTANCE-ADDRESS gets a second superclass, which NewSystemClass cannot give it. ADDRESS must
    // stand before their common superclass PRIMITIVE, so it is inserted and not appended: the list
    // becomes INSTANCE-ADDRESS INSTANCE ADDRESS PRIMITIVE OBJECT.
    InsertClassLink(&instanceAddress->directSuperclassList, address, -1);
    InsertClassLink(&instanceAddress->precedenceList, address, 2);
    InsertClassLink(&address->directSubclassList, instanceAddress, -1);

    // Every type code from FLOAT to INSTANCE_ADDRESS needs a class by now, since a null entry
    // would be dereferenced. INSTANCE_NAME lies outside this loop and is appended with the classes
    // that have no type code.
    for (int type = FLOAT; type <= INSTANCE_ADDRESS; type++)
        AppendConstructToModule(&PrimitiveTypeClasses[type]->header);
    for (DEFCLASS *cls : {PrimitiveTypeClasses[INSTANCE_NAME], object, primitive, number, lexeme,
                          address, instance, user, initialObject})
        AppendConstructToModule(&cls->header);

    // Ids are assigned only after all classes are in the module, because this loop finds them
    // through the module's list; they are handed out in the order of the appends above.
    for (DEFCLASS *cls = NextDefclass(nullptr); cls != nullptr; cls = NextDefclass(cls))
        AssignClassId(cls);
}

// Recomputes only the current module's bit for every class in the hash table; the bits of other
// modules are carried over from the old map.
void UpdateDefclassScopes(void)
{
    struct defmodule *module = QueryCurrentModule();
    uint32_t index = (uint32_t)module->index;
    // One byte more than count / 8 leaves room for the highest index: 7 modules need 1 byte, while
    // 8 modules get 2.
    size_t length = (size_t)DefmoduleCount() / 8 + 1;
    std::vector<unsigned char> buffer(length);
    DEFCLASS **table = ClassHashTable();
    for (unsigned bucket = 0; bucket < CLASS_TABLE_HASH_SIZE; bucket++) {
        for (DEFCLASS *cls = table[bucket]; cls != nullptr; cls = cls->nextInBucket) {
            // The buffer is shared by all classes in the loop, so bits left from the previous
            // class must go first.
            std::fill(buffer.begin(), buffer.end(), 0);
            if (cls->scopeMap != nullptr) {
                // The old map may be shorter than the new one, for instance the single byte a
                // system class starts with; the bytes beyond it stay 0. The copy comes before the
                // reference is dropped, as the map may not outlast that.
                for (size_t i = 0; (i < cls->scopeMap->size) && (i < length); i++)
                    buffer[i] = (unsigned char)cls->scopeMap->contents[i];
                DropBitMapReference(cls->scopeMap);
            }
            // A system class is visible in every module, so no lookup is made for it.
            bool visible = cls->systemClass != 0;
            if (!visible) {
                int count;
                // Finding some class of that name is not enough: the lookup must arrive at this
                // very class, as another module may have one with the same name.
                visible = LocateImportedConstruct("defclass", cls->header.moduleItem->theModule,
                                                  ValueToString(cls->header.name), &count, 1,
                                                  nullptr) == cls;
            }
            // Module 10 sets bit 2 of byte 1, since 10 / 8 is 1 and 10 % 8 is 2.
            if (visible) buffer[index / 8] |= (unsigned char)(1u << (index % 8));
            cls->scopeMap = InternBitMap(buffer.data(), (unsigned short)length);
            cls->scopeMap->count++;
        }
    }
}

// A clear waits for a class definition whose slot defaults are running and
// for running message handlers: their records and lists refer to the
// classes a clear frees. Then it deletes every instance and waits for those
// that stay.
int ClassesClearReady(void)
{
    if (DefclassParseInProgress() || (CurrentHandlerList != nullptr)) return 0;
    // A mere question about readiness must change nothing, so it is answered before any instance
    // is deleted.
    if (ClearReadinessOnlyAsked()) return 1;
    SendDeleteToAllInstances();
    // At the top level the depth goes from 0 to -1 for the reclaim alone, which places it below
    // the depth at which the instances were just deleted. A depth above 0 is left as it is, and
    // the saved value is put back afterwards.
    int32_t depth = EvaluationDepth;
    if (EvaluationDepth == 0) EvaluationDepth = -1;
    ReclaimDeletedInstances();
    EvaluationDepth = depth;
    // An instance still in the list refers to its class, so the clear is refused until the list is
    // empty.
    return InstanceListHead == nullptr;
}
