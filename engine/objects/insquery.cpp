// insquery.cpp: instance-set queries. The sets are tried in a fixed order:
// for the first member its classes as written, each class's direct
// instances in creation order and then its subclasses depth first (each
// class once per listed class), and for each instance the sets of the
// following members in the same order. While a query runs, deleted
// instances are kept parked, so that the walk never follows a link into a
// freed record, and clear is refused.
#include "insquery.h"

#include "argacces.h"
#include "classcom.h"
#include "classfun.h"
#include "constrct.h"
#include "extnfunc.h"
#include "insfun.h"
#include "insqypsr.h"
#include "memalloc.h"
#include "moduldef.h"
#include "multifld.h"
#include "prcdrfun.h"
#include "prntutil.h"
#include "router.h"
#include "utility.h"

// Stays null until SetupInstanceQueries interns the symbol; GatherQueryClasses compares
// restriction values with it by address.
SYMBOL_HN *QueryDelimiterSymbol = nullptr;

namespace {

// A saved query record of an enclosing query.
struct queryStackEntry {
    // Null in the entry pushed by an outermost query, because no query was current before it.
    QUERY_RECORD *record;
    struct queryStackEntry *next;
};

// The innermost running query, null when none runs. It is not on QueryStack itself; the stack
// holds the records it displaced.
QUERY_RECORD *CurrentQuery = nullptr;
struct queryStackEntry *QueryStack = nullptr;
// Set to end the search or walk of the current query.
bool AbortQuery = false;
// The query calls under way, from the gathering of their classes on.
uint32_t QueriesInProgress = 0;

void SetFalse(DATA_OBJECT *result)
{
    result->type = SYMBOL;
    result->value = FalseAtom;
}

// The range is inclusive, so begin 0 with end -1 gives a length of end - begin + 1 = 0.
void SetEmptyMultifield(DATA_OBJECT *result)
{
    result->type = MULTIFIELD;
    result->value = NewEphemeralMultifield(0);
    result->begin = 0;
    result->end = -1;
}

// Only the FALSE symbol counts as false: the integer 0 or an empty multifield satisfies a query.
// The test compares addresses without following the value, so QuerySatisfied can make it after its
// cleanup.
bool IsFalse(const DATA_OBJECT &value) { return (value.type == SYMBOL) && (value.value == FalseAtom); }

// Answers 1 when a clear may go ahead. A call already counts while its class restrictions are
// being evaluated, before it has a query record.
int QueriesClearReady() { return (QueriesInProgress == 0) ? 1 : 0; }

// Keeps the query counted and deleted instances parked for its duration.
class QueryInProgress
{
  public:
    // The former hold setting is saved rather than assumed to be 0. A nested query saves 1 and
    // puts 1 back, so deleted instances stay parked until the outermost query ends.
    QueryInProgress() : hold_(HoldDeletedInstances)
    {
        QueriesInProgress++;
        HoldDeletedInstances = 1;
    }
    ~QueryInProgress()
    {
        HoldDeletedInstances = hold_;
        QueriesInProgress--;
    }
    QueryInProgress(const QueryInProgress &) = delete;
    QueryInProgress &operator=(const QueryInProgress &) = delete;

  private:
    short hold_;
};

QUERY_CLASS_ENTRY *NewClassEntry(DEFCLASS *cls)
{
    QUERY_CLASS_ENTRY *entry = NewPoolRecord(queryClassEntry);
    entry->cls = cls;
    struct defmodule *current = QueryCurrentModule();
    // This module decides which subclasses the walk may enter: the current module if it sees the
    // class, otherwise the class's own module, from which the walk can at least start.
    entry->module = DefclassVisibleInModule(cls, current) ? current : cls->header.moduleItem->theModule;
    entry->nextClass = nullptr;
    entry->nextMember = nullptr;
    // Balanced by the lowering in FreeClassChain, so an entry must be freed through that function.
    RaiseDefclassBusyCount(cls);
    return entry;
}

void FreeClassChain(QUERY_CLASS_ENTRY *chain)
{
    while (chain != nullptr) {
        QUERY_CLASS_ENTRY *next = chain->nextClass;
        LowerDefclassBusyCount(chain->cls);
        FreePoolRecord(queryClassEntry, chain);
        chain = next;
    }
}

// Takes the member link before freeing the chain, because that link is stored in the chain's first
// entry.
void FreeQueryClasses(QUERY_CLASS_ENTRY *members)
{
    while (members != nullptr) {
        QUERY_CLASS_ENTRY *next = members->nextMember;
        FreeClassChain(members);
        members = next;
    }
}

DEFCLASS *ClassNamed(const char *functionName, SYMBOL_HN *name)
{
    DEFCLASS *cls = LookupDefclass(ValueToString(name));
    if (cls == nullptr) ReportClassNotFound(functionName, ValueToString(name));
    return cls;
}

// The entries of one evaluated class restriction; null when it gives none.
QUERY_CLASS_ENTRY *BuildQueryClassChain(const char *functionName, DATA_OBJECT *value)
{
    if (value->type == DEFCLASS_PTR) return NewClassEntry((DEFCLASS *)value->value);
    if (value->type == SYMBOL) {
        DEFCLASS *cls = ClassNamed(functionName, (SYMBOL_HN *)value->value);
        return (cls == nullptr) ? nullptr : NewClassEntry(cls);
    }
    if (value->type != MULTIFIELD) return nullptr;
    QUERY_CLASS_ENTRY *chain = nullptr;
    QUERY_CLASS_ENTRY **link = &chain;
    auto *fields = ((struct multifieldBlock *)value->value)->fields;
    // The value may cover just a part of its block, so the loop follows the value's own begin and
    // end. An empty range leaves the chain null, which the caller treats as an error.
    for (int32_t i = value->begin; i <= value->end; i++) {
        DEFCLASS *cls = (fields[i].type == SYMBOL) ? ClassNamed(functionName, (SYMBOL_HN *)fields[i].value)
                                                   : nullptr;
        if (cls == nullptr) {
            // One bad field rejects the whole restriction; the entries built so far are freed
            // here, which also lowers their classes' busy counts.
            FreeClassChain(chain);
            return nullptr;
        }
        *link = NewClassEntry(cls);
        link = &(*link)->nextClass;
    }
    return chain;
}

// The member chains of the restrictions from `first` on; null after an
// error. The member count is the number of delimiters.
QUERY_CLASS_ENTRY *GatherQueryClasses(EXPRESSION *first, const char *functionName, uint32_t *members)
{
    QUERY_CLASS_ENTRY *result = nullptr;
    QUERY_CLASS_ENTRY *member = nullptr;
    QUERY_CLASS_ENTRY *last = nullptr;
    *members = 0;
    for (EXPRESSION *restriction = first; restriction != nullptr; restriction = restriction->nextArg) {
        // Only the parser's delimiter nodes end a member: a restriction that
        // computes the delimiter's symbol names no class, and counting it
        // would leave a member without classes.
        if ((restriction->type == SYMBOL) && (restriction->value == QueryDelimiterSymbol)) {
            (*members)++;
            // A null tail tells the next restriction to start a new member instead of extending
            // the last chain.
            last = nullptr;
            continue;
        }
        DATA_OBJECT value;
        ComputeExpressionValue(restriction, &value);
        if (EvaluationErrorFlag) {
            // Every chain accepted so far is reachable from the first member, so this one call
            // gives all of them back.
            FreeQueryClasses(result);
            return nullptr;
        }
        QUERY_CLASS_ENTRY *chain = BuildQueryClassChain(functionName, &value);
        if (chain == nullptr) {
            // Reached for an unknown class name, for a value of some other type and for an empty
            // multifield.
            ReportSyntaxError("instance-set query class restrictions");
            FreeQueryClasses(result);
            FlagEvaluationError(1);
            return nullptr;
        }
        // For the restrictions A B (QDS) C (QDS), A becomes the result, B is linked as A's
        // nextClass and C as A's nextMember, and the count ends at 2.
        if (result == nullptr) {
            result = member = chain;
        } else if (last == nullptr) {
            member->nextMember = chain;
            member = chain;
        } else {
            last->nextClass = chain;
        }
        // A multifield restriction can add several entries at once, so the tail is moved to the
        // end of the new chain.
        for (last = chain; last->nextClass != nullptr; last = last->nextClass) {}
    }
    return result;
}

// Saves the current record, even a null one, so that PopQueryRecord can restore it. The caller
// then installs its own record in CurrentQuery.
void PushQueryRecord()
{
    struct queryStackEntry *entry = NewPoolRecord(queryStackEntry);
    entry->record = CurrentQuery;
    entry->next = QueryStack;
    QueryStack = entry;
}

// Overwrites CurrentQuery without freeing it, so the ending query's record must be released
// beforehand.
void PopQueryRecord()
{
    struct queryStackEntry *entry = QueryStack;
    CurrentQuery = entry->record;
    QueryStack = entry->next;
    FreePoolRecord(queryStackEntry, entry);
}

INSTANCE_REC **NewInstanceArray(uint32_t size)
{
    auto **array = (INSTANCE_REC **)GetPoolBlockLong(sizeof(INSTANCE_REC *) * size);
    for (uint32_t i = 0; i < size; i++) array[i] = nullptr;
    return array;
}

void FreeInstanceArray(INSTANCE_REC **array, uint32_t size)
{
    ReturnPoolBlockLong(array, sizeof(INSTANCE_REC *) * size);
}

// Every slot must hold an instance, and the matching ReleaseInstances must see the same array
// contents, or the busy counts go out of balance.
void HoldInstances(INSTANCE_REC **instances, uint32_t size)
{
    for (uint32_t i = 0; i < size; i++) instances[i]->busyCount++;
}

void ReleaseInstances(INSTANCE_REC **instances, uint32_t size)
{
    for (uint32_t i = 0; i < size; i++) instances[i]->busyCount--;
}

void RecordQuerySet()
{
    QUERY_SET *set = NewPoolRecord(querySet);
    set->instances = NewInstanceArray(CurrentQuery->setSize);
    // The set needs its own copy because the walk goes on overwriting the query's instances array.
    for (uint32_t i = 0; i < CurrentQuery->setSize; i++) set->instances[i] = CurrentQuery->instances[i];
    // The recorded instances stay valid records until their set is dropped.
    HoldInstances(set->instances, CurrentQuery->setSize);
    set->next = nullptr;
    // Appending at the tail keeps the sets in the order in which the walk found them.
    if (CurrentQuery->lastSet == nullptr) CurrentQuery->firstSet = set;
    else CurrentQuery->lastSet->next = set;
    CurrentQuery->lastSet = set;
    CurrentQuery->setCount++;
}

void DropFirstQuerySet()
{
    QUERY_SET *set = CurrentQuery->firstSet;
    CurrentQuery->firstSet = set->next;
    // Clearing the tail along with the last set lets RecordQuerySet start a fresh list instead of
    // linking to a freed record.
    if (CurrentQuery->firstSet == nullptr) CurrentQuery->lastSet = nullptr;
    ReleaseInstances(set->instances, CurrentQuery->setSize);
    FreeInstanceArray(set->instances, CurrentQuery->setSize);
    FreePoolRecord(querySet, set);
}

// HaltFlag stops evaluation in general, while AbortQuery ends just this query's walk after a break
// or return in its action. The walking functions test this after each step, so a stop unwinds
// through all member levels.
bool Stopped() { return HaltFlag || AbortQuery; }

// Keeps a class the walk is in from being deleted by the expressions.
class ClassInWalk
{
  public:
    explicit ClassInWalk(DEFCLASS *cls) : cls_(cls) { RaiseDefclassBusyCount(cls_); }
    ~ClassInWalk() { LowerDefclassBusyCount(cls_); }
    ClassInWalk(const ClassInWalk &) = delete;
    ClassInWalk &operator=(const ClassInWalk &) = delete;

  private:
    DEFCLASS *cls_;
};

// Evaluates the query for the set now in the instances array.
bool QuerySatisfied(INSTANCE_REC *instance)
{
    DATA_OBJECT value;
    // The instance stays busy through the cleanup as well, since the walk reads its nextInClass
    // link afterwards.
    instance->busyCount++;
    EvaluationDepth++;
    ComputeExpressionValue(CurrentQuery->query, &value);
    EvaluationDepth--;
    PeriodicCleanup(0, 1);
    instance->busyCount--;
    // A halt during the query counts as not satisfied, whatever value was left behind.
    return !HaltFlag && !IsFalse(value);
}

bool FindFirstSet(QUERY_CLASS_ENTRY *member, uint32_t position);

// Searches one class and then, recursively, its subclasses. On success the positions of the
// instances array from this one on hold the set found, and nothing overwrites them while the
// recursion unwinds.
bool FindFirstSetInClass(struct defmodule *module, int id, DEFCLASS *cls, QUERY_CLASS_ENTRY *member,
                         uint32_t position)
{
    // A class reachable through several superclasses is walked the first time it is met under this
    // traversal id.
    if (TestTraversalMark(cls, id)) return false;
    SetTraversalMark(cls, id);
    // A class hidden from the module is skipped along with its subclasses on this path, as the
    // return comes before the subclass loop.
    if (!DefclassVisibleInModule(cls, module)) return false;
    // Holds the class until the function returns, so also while its subclasses are walked.
    ClassInWalk walking(cls);
    bool early = false;
    for (INSTANCE_REC *instance = cls->firstInstance; instance != nullptr; instance = instance->nextInClass) {
        if (instance->garbage) continue;
        CurrentQuery->instances[position] = instance;
        if (member->nextMember != nullptr) {
            // The instance must outlast the whole search of the later members, whose query
            // evaluations run cleanups of their own.
            instance->busyCount++;
            bool found = FindFirstSet(member->nextMember, position + 1);
            instance->busyCount--;
            if (found || Stopped()) {
                early = true;
                break;
            }
        } else {
            bool satisfied = QuerySatisfied(instance);
            if (satisfied || HaltFlag) {
                early = true;
                break;
            }
        }
    }
    // Leaving the loop early means either a set was found or the search was stopped; the flags
    // tell which. A satisfied query without a halt gives true, a halted one false.
    if (early) return !Stopped();
    for (uint32_t i = 0; i < cls->directSubclassList.classCount; i++) {
        if (FindFirstSetInClass(module, id, cls->directSubclassList.classArray[i], member, position)) return true;
        if (Stopped()) break;
    }
    return false;
}

bool FindFirstSet(QUERY_CLASS_ENTRY *member, uint32_t position)
{
    AbortQuery = true;
    for (QUERY_CLASS_ENTRY *entry = member; entry != nullptr; entry = entry->nextClass) {
        AbortQuery = false;
        // Each listed class gets a fresh id, so listing a class and its subclass visits the
        // subclass's instances twice. An id stays taken while the later members are searched:
        // three member variables hold three ids at once.
        int id = ObtainTraversalId();
        if (id == -1) return false;
        bool found = FindFirstSetInClass(entry->module, id, entry->cls, member, position);
        // Released before the result is looked at, so that no return path keeps the id.
        ReleaseTraversalId();
        if (found) return true;
        if (Stopped()) return false;
    }
    return false;
}

// Runs the action for the set now in the instances array.
void RunQueryAction(INSTANCE_REC *instance)
{
    DATA_OBJECT *result = CurrentQuery->result;
    instance->busyCount++;
    EvaluationDepth++;
    // Gives up the hold on the previous action's value before the record is overwritten; for the
    // first action that is the initial FALSE retained by QueryDoForAllInstances.
    ReleaseValue(result);
    ComputeExpressionValue(CurrentQuery->action, result);
    // Must come before the cleanup, since the value has to last until the next action or the end
    // of the query.
    RetainValue(result);
    EvaluationDepth--;
    PeriodicCleanup(0, 1);
    instance->busyCount--;
    // Turns a break or return in the action into a stop of the whole walk, not just of the current
    // class.
    if (BreakFlag || ReturnFlag) AbortQuery = true;
}

void VisitAllSets(QUERY_CLASS_ENTRY *member, uint32_t position);

// Unlike FindFirstSetInClass, goes on after a satisfied set. With an action in the query record it
// runs the action at once; without one it records the set for later.
void VisitAllSetsInClass(struct defmodule *module, int id, DEFCLASS *cls, QUERY_CLASS_ENTRY *member,
                         uint32_t position)
{
    if (TestTraversalMark(cls, id)) return;
    SetTraversalMark(cls, id);
    if (!DefclassVisibleInModule(cls, module)) return;
    ClassInWalk walking(cls);
    for (INSTANCE_REC *instance = cls->firstInstance; instance != nullptr; instance = instance->nextInClass) {
        if (instance->garbage) continue;
        CurrentQuery->instances[position] = instance;
        if (member->nextMember != nullptr) {
            instance->busyCount++;
            VisitAllSets(member->nextMember, position + 1);
            instance->busyCount--;
        } else if (QuerySatisfied(instance)) {
            if (CurrentQuery->action != nullptr) RunQueryAction(instance);
            else RecordQuerySet();
        }
        // Also catches a stop raised in the walk of the later members, before the next instance is
        // tried.
        if (Stopped()) return;
    }
    for (uint32_t i = 0; i < cls->directSubclassList.classCount; i++) {
        VisitAllSetsInClass(module, id, cls->directSubclassList.classArray[i], member, position);
        if (Stopped()) return;
    }
}

void VisitAllSets(QUERY_CLASS_ENTRY *member, uint32_t position)
{
    for (QUERY_CLASS_ENTRY *entry = member; entry != nullptr; entry = entry->nextClass) {
        int id = ObtainTraversalId();
        if (id == -1) return;
        VisitAllSetsInClass(entry->module, id, entry->cls, member, position);
        ReleaseTraversalId();
        if (Stopped()) return;
    }
}

// One query call: its classes, its record on the query stack, and the
// clean-up when it ends.
class QueryCall
{
  public:
    QueryCall(const char *functionName, bool withAction)
    {
        // The arguments are laid out by the query parser: the query, then the action for the
        // action forms, then the class restrictions. The action forms must therefore pass
        // withAction as true, or the action would be read as a restriction.
        EXPRESSION *query = CurrentCallExpression->argList;
        EXPRESSION *action = withAction ? query->nextArg : nullptr;
        EXPRESSION *restrictions = withAction ? action->nextArg : query->nextArg;
        // Done before the record is pushed, so member variables of enclosing queries used in a
        // restriction count their depth from outside this query.
        classes_ = GatherQueryClasses(restrictions, functionName, &members_);
        // Nothing has been pushed yet, and the null classes tell the destructor to leave the query
        // stack alone.
        if (classes_ == nullptr) return;
        PushQueryRecord();
        QUERY_RECORD *record = NewPoolRecord(queryRecord);
        record->instances = NewInstanceArray(members_);
        record->query = query;
        // Left null even for the action forms: while it is null, VisitAllSets records sets instead
        // of running the action.
        record->action = nullptr;
        record->firstSet = nullptr;
        record->lastSet = nullptr;
        record->setSize = members_;
        record->setCount = 0;
        record->result = nullptr;
        CurrentQuery = record;
        action_ = action;
    }
    ~QueryCall()
    {
        if (classes_ == nullptr) return;
        // The flag is shared by all queries; a break that ended this one must not also end the
        // walk of an enclosing query.
        AbortQuery = false;
        while (CurrentQuery->firstSet != nullptr) DropFirstQuerySet();
        // The sets were dropped first because DropFirstQuerySet works on CurrentQuery. The array
        // and record follow, and only then is the enclosing query made current again.
        FreeInstanceArray(CurrentQuery->instances, members_);
        FreePoolRecord(queryRecord, CurrentQuery);
        PopQueryRecord();
        FreeQueryClasses(classes_);
    }
    QueryCall(const QueryCall &) = delete;
    QueryCall &operator=(const QueryCall &) = delete;

    bool Gathered() const { return classes_ != nullptr; }
    QUERY_CLASS_ENTRY *Classes() const { return classes_; }
    EXPRESSION *Action() const { return action_; }
    uint32_t Members() const { return members_; }

  private:
    // Declared first, so it is constructed before the constructor body gathers the classes and
    // destroyed after the destructor body has freed them.
    QueryInProgress progress_;
    QUERY_CLASS_ENTRY *classes_ = nullptr;
    EXPRESSION *action_ = nullptr;
    uint32_t members_ = 0;
};

// The instance names of a set, qualified where the current module needs it.
void CopySetNames(struct multifieldBlock *block, int32_t start, INSTANCE_REC **instances, uint32_t size)
{
    for (uint32_t i = 0; i < size; i++) {
        // Fields are written from start on: with two members, the set at start 4 fills fields 4
        // and 5.
        block->fields[start + (int32_t)i].type = INSTANCE_NAME;
        block->fields[start + (int32_t)i].value = QualifiedInstanceName(instances[i]);
    }
}

void SetMultifieldResult(DATA_OBJECT *result, struct multifieldBlock *block, int32_t length)
{
    result->type = MULTIFIELD;
    result->value = block;
    result->begin = 0;
    result->end = length - 1;
}

// The parser stores the depth and position as integer constants, so they are read straight from
// the node without evaluation.
int32_t IntegerArgument(EXPRESSION *node) { return ValueToLong(node->value); }

} // namespace

void SetupInstanceQueries(void)
{
    QueryDelimiterSymbol = InternSymbol("(QDS)");
    // Retained because parsed calls are recognised by this atom's address, which must stay the
    // same.
    RetainAtom(SYMBOL, QueryDelimiterSymbol);
    // The functions registered with 'm' or 'u' fill in a value record passed to them; this one
    // returns its atom and any-instancep returns an int.
    RegisterRestrictedFunction("(query-instance)", 'o', NELKO_FN(GetQueryInstance), "GetQueryInstance", nullptr);
    RegisterRestrictedFunction("(query-instance-slot)", 'u', NELKO_FN(GetQueryInstanceSlot),
                               "GetQueryInstanceSlot", nullptr);
    RegisterRestrictedFunction("any-instancep", 'b', NELKO_FN(AnyInstances), "AnyInstances", nullptr);
    AttachFunctionParser("any-instancep", ParseQueryWithoutAction);
    RegisterRestrictedFunction("find-instance", 'm', NELKO_FN(QueryFindInstance), "QueryFindInstance", nullptr);
    AttachFunctionParser("find-instance", ParseQueryWithoutAction);
    RegisterRestrictedFunction("find-all-instances", 'm', NELKO_FN(QueryFindAllInstances),
                               "QueryFindAllInstances", nullptr);
    AttachFunctionParser("find-all-instances", ParseQueryWithoutAction);
    RegisterRestrictedFunction("do-for-instance", 'u', NELKO_FN(QueryDoForInstance), "QueryDoForInstance",
                               nullptr);
    AttachFunctionParser("do-for-instance", ParseQueryWithAction);
    RegisterRestrictedFunction("do-for-all-instances", 'u', NELKO_FN(QueryDoForAllInstances),
                               "QueryDoForAllInstances", nullptr);
    AttachFunctionParser("do-for-all-instances", ParseQueryWithAction);
    RegisterRestrictedFunction("delayed-do-for-all-instances", 'u', NELKO_FN(DelayedQueryDoForAllInstances),
                               "DelayedQueryDoForAllInstances", nullptr);
    AttachFunctionParser("delayed-do-for-all-instances", ParseQueryWithAction);
    // A clear would free the classes and instances a running query holds.
    RegisterClearReadyFunction("instance-queries", QueriesClearReady, 0);
}

// With queries Q1 around Q2 around Q3, depth 0 gives Q3, depth 1 the top stack entry's record Q2,
// and depth 2 Q1. Depth 3 reaches the bottom entry, whose record is null.
QUERY_RECORD *QueryRecordAtDepth(int32_t depth)
{
    if (depth == 0) return CurrentQuery;
    struct queryStackEntry *entry = QueryStack;
    for (int32_t i = 1; (i < depth) && (entry != nullptr); i++) entry = entry->next;
    return (entry == nullptr) ? nullptr : entry->record;
}

void *GetQueryInstance(void)
{
    EXPRESSION *depth = CurrentCallExpression->argList;
    QUERY_RECORD *record = QueryRecordAtDepth(IntegerArgument(depth));
    if (record == nullptr) return FalseAtom;
    // Reads the array the walk is filling, so the same call node gives a different instance for
    // each set tried.
    return QualifiedInstanceName(record->instances[IntegerArgument(depth->nextArg)]);
}

void GetQueryInstanceSlot(DATA_OBJECT *result)
{
    SetFalse(result);
    EXPRESSION *depth = CurrentCallExpression->argList;
    QUERY_RECORD *record = QueryRecordAtDepth(IntegerArgument(depth));
    if (record == nullptr) return;
    INSTANCE_REC *instance = record->instances[IntegerArgument(depth->nextArg)];
    DATA_OBJECT name;
    // The slot part is evaluated because the parser stores whatever token followed the colon,
    // which need not be a plain symbol.
    ComputeExpressionValue(depth->nextArg->nextArg, &name);
    if (name.type != SYMBOL) {
        ReportArgumentTypeError("get", 1, "symbol");
        FlagEvaluationError(1);
        return;
    }
    // The query itself may have deleted the instance: its slots are gone.
    if (instance->garbage) {
        ReportInvalidInstanceAddress("instance-set query");
        FlagEvaluationError(1);
        return;
    }
    INSTANCE_SLOT_VALUE *slot = InstanceSlotNamed(instance, (SYMBOL_HN *)name.value);
    if (slot == nullptr) {
        ReportNoSuchSlot(ValueToString(name.value), "instance-set query");
        return;
    }
    SlotValueToValueRecord(result, slot);
}

// Gives 0 both when no set satisfies the query and when the restrictions are in error; the error
// is reported while they are gathered.
int AnyInstances(void)
{
    QueryCall call("any-instancep", false);
    if (!call.Gathered()) return 0;
    return FindFirstSet(call.Classes(), 0) ? 1 : 0;
}

void QueryFindInstance(DATA_OBJECT *result)
{
    // Set first so that each early return below leaves a valid empty multifield.
    SetEmptyMultifield(result);
    QueryCall call("find-instance", false);
    if (!call.Gathered() || !FindFirstSet(call.Classes(), 0)) return;
    struct multifieldBlock *block = NewEphemeralMultifield((int32_t)call.Members());
    // The names are copied while the call object still exists, because its destructor frees the
    // instances array.
    CopySetNames(block, 0, CurrentQuery->instances, call.Members());
    SetMultifieldResult(result, block, (int32_t)call.Members());
}

void QueryFindAllInstances(DATA_OBJECT *result)
{
    SetEmptyMultifield(result);
    QueryCall call("find-all-instances", false);
    if (!call.Gathered()) return;
    VisitAllSets(call.Classes(), 0);
    uint32_t members = call.Members();
    // Three recorded sets of two members give six fields, with the sets starting at 0, 2 and 4.
    // After a halt the sets recorded up to then are still returned.
    int32_t length = (int32_t)(CurrentQuery->setCount * members);
    struct multifieldBlock *block = NewEphemeralMultifield(length);
    for (int32_t start = 0; CurrentQuery->firstSet != nullptr; start += (int32_t)members) {
        CopySetNames(block, start, CurrentQuery->firstSet->instances, members);
        DropFirstQuerySet();
    }
    SetMultifieldResult(result, block, length);
}

void QueryDoForInstance(DATA_OBJECT *result)
{
    SetFalse(result);
    {
        QueryCall call("do-for-instance", true);
        if (call.Gathered() && FindFirstSet(call.Classes(), 0)) {
            // The search dropped its own holds on returning, so the set is held again while the
            // action runs.
            HoldInstances(CurrentQuery->instances, call.Members());
            ComputeExpressionValue(call.Action(), result);
            ReleaseInstances(CurrentQuery->instances, call.Members());
        }
    }
    // A break ends just this query and is used up here. ReturnFlag is left set, so that a return
    // carries on outwards.
    BreakFlag = 0;
}

void QueryDoForAllInstances(DATA_OBJECT *result)
{
    SetFalse(result);
    {
        QueryCall call("do-for-all-instances", true);
        if (call.Gathered()) {
            // Setting the action before the walk makes each set run it as soon as it is found, so
            // instances changed by one action are seen as changed by later queries.
            CurrentQuery->action = call.Action();
            CurrentQuery->result = result;
            // Gives RunQueryAction something to release on its first run, and covers the case
            // where no set is found, when the release below undoes it.
            RetainValue(result);
            VisitAllSets(call.Classes(), 0);
            ReleaseValue(result);
            PropagateValueDepth(result);
        }
    }
    BreakFlag = 0;
}

void DelayedQueryDoForAllInstances(DATA_OBJECT *result)
{
    SetFalse(result);
    {
        QueryCall call("delayed-do-for-all-instances", true);
        if (call.Gathered()) {
            // The action is still null here, so the query is evaluated for all the sets before the
            // first action can change anything.
            VisitAllSets(call.Classes(), 0);
            CurrentQuery->action = call.Action();
            uint32_t members = call.Members();
            RetainValue(result);
            // Sets left over after a halt, break or return are dropped by the call's destructor.
            while ((CurrentQuery->firstSet != nullptr) && !HaltFlag && !BreakFlag && !ReturnFlag) {
                // Member variables read the query's instances array, so each recorded set is
                // copied back there before its action runs.
                for (uint32_t i = 0; i < members; i++)
                    CurrentQuery->instances[i] = CurrentQuery->firstSet->instances[i];
                EvaluationDepth++;
                ReleaseValue(result);
                ComputeExpressionValue(call.Action(), result);
                RetainValue(result);
                EvaluationDepth--;
                PeriodicCleanup(0, 1);
                // Dropped after the action and its cleanup, because the set's hold is what keeps
                // its instances busy during both.
                DropFirstQuerySet();
            }
            ReleaseValue(result);
            PropagateValueDepth(result);
        }
    }
    BreakFlag = 0;
}
