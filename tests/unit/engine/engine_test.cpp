// engine_test.cpp: the run loop as a host program drives it: the functions
// called before a run, after every pass and after it, runs that wait on an
// empty agenda, a run started from a callback, memory while a run waits,
// and the statistics of a run. Also the order long agendas keep, and
// agendas changed from outside.
#include <cstdio>
#include <string>
#include <vector>

#include "language_fixture.h"

extern "C" {
#include "agenda.h"
#include "engine.h"
#include "factmngr.h"
#include "match.h"
#include "memalloc.h"
#include "moduldef.h"
#include "reteutil.h"
#include "rulebld.h"
#include "ruledef.h"
}

using enginetest::LanguageTest;
using enginetest::RunCommand;
using enginetest::Writes;

namespace {

// What the callbacks saw, in order, and when the after-firing one halts.
std::vector<std::string> Calls;
int PassesBeforeHalt = 0;
int Passes = 0;
int32_t NestedRunResult = -1;

void BeforeRun() { Calls.push_back("before"); }
void AfterRun() { Calls.push_back("after-run"); }

void AfterFiring()
{
    Passes++;
    Calls.push_back("pass");
    if (Passes >= PassesBeforeHalt) SetHaltRules(1);
}

// A callback that runs commands as a window callback would.
void NestedRun()
{
    Passes++;
    NestedRunResult = FireRules(-1);
    if (Passes >= PassesBeforeHalt) SetHaltRules(1);
}

// A callback that asserts and retracts a fact each pass, leaving its
// partial match for the clean-up.
void Churn()
{
    Passes++;
    RunCommand("(retract (assert (wanted 1)))");
    if (Passes >= PassesBeforeHalt) SetHaltRules(1);
}

std::string AllOutput()
{
    std::string text;
    for (const auto &write : Writes()) text += write.text;
    return text;
}

class RunLoopTest : public LanguageTest {
  protected:
    void SetUp() override
    {
        LanguageTest::SetUp();
        RunCommand("(clear)");
        Calls.clear();
        Passes = 0;
        PassesBeforeHalt = 1000000;
        NestedRunResult = -1;
    }
    void TearDown() override
    {
        RemoveBeforeRunFunction("before");
        RemoveAfterFiringFunction("pass");
        RemoveAfterFiringFunction("nested");
        RemoveAfterFiringFunction("churn");
        RemoveAfterRunFunction("after-run");
        RunCommand("(unwatch all)");
        RunCommand("(clear)");
    }
};

std::string Joined(const std::vector<std::string> &items)
{
    std::string text;
    for (const auto &item : items) text += item + " ";
    return text;
}

std::string TraceText()
{
    std::string text;
    for (const auto &write : Writes())
        if (write.logicalName == "wtrace") text += write.text;
    return text;
}

std::string Repeated(const std::string &text, int times)
{
    std::string all;
    for (int i = 0; i < times; i++) all += text;
    return all;
}

TEST_F(RunLoopTest, CallbacksRunAroundEveryPassAndWaitingRunsKeepPassing)
{
    ASSERT_TRUE(AddBeforeRunFunction("before", BeforeRun, 0));
    ASSERT_TRUE(AddAfterFiringFunction("pass", AfterFiring, 0));
    ASSERT_TRUE(AddAfterRunFunction("after-run", AfterRun, 0));
    RunCommand("(defrule r (a ?) =>)");

    // A run that stops on an empty agenda: one pass per firing.
    RunCommand("(assert (a 1) (a 2))");
    EXPECT_EQ(FireRules(-1), 2);
    EXPECT_EQ(Joined(Calls), "before pass pass after-run ");

    // -3 fires at most three and waits on the empty agenda, passing until
    // the callback halts it; the limit is not used up, so no message.
    Calls.clear();
    Writes().clear();
    RunCommand("(assert (a 3))");
    PassesBeforeHalt = Passes + 4;
    EXPECT_EQ(FireRules(-3), 1);
    PassesBeforeHalt = 1000000;
    EXPECT_EQ(Joined(Calls), "before pass pass pass pass after-run ");
    EXPECT_EQ(AllOutput().find("rule firing limit reached"), std::string::npos);

    // With more activations than the limit it stops at the third firing.
    Calls.clear();
    Writes().clear();
    RunCommand("(assert (a 4) (a 5) (a 6) (a 7))");
    EXPECT_EQ(FireRules(-3), 3);
    EXPECT_EQ(Joined(Calls), "before pass pass pass after-run ");
    EXPECT_NE(AllOutput().find("rule firing limit reached\n"), std::string::npos);

    // -2 never stops on its own; with focus watched every pass over the
    // empty agenda pushes MAIN and pops it again.
    RunCommand("(run)");
    RunCommand("(watch focus)");
    Writes().clear();
    Passes = 0;
    PassesBeforeHalt = 3;
    EXPECT_EQ(FireRules(-2), 0);
    EXPECT_EQ(Passes, 3);
    EXPECT_EQ(TraceText(), Repeated("==> Focus MAIN\n<== Focus MAIN\n", 4));
}

TEST_F(RunLoopTest, ARunStartedFromACallbackReturnsAtOnce)
{
    ASSERT_TRUE(AddAfterFiringFunction("nested", NestedRun, 0));
    RunCommand("(defrule r (a ?) =>)");
    RunCommand("(assert (a 1) (a 2))");
    PassesBeforeHalt = 1;
    EXPECT_EQ(FireRules(-1), 1);
    EXPECT_EQ(NestedRunResult, 0);
    EXPECT_EQ(ActivationCount(), 1);
    EXPECT_FALSE(RulesRunning());
}

TEST_F(RunLoopTest, MemoryStaysFlatWhileARunWaitsOnCallbacks)
{
    ASSERT_TRUE(AddAfterFiringFunction("churn", Churn, 0));
    RunCommand("(defrule never (wanted ?x) (given ?x) =>)");
    RunCommand("(defrule gone (wanted ?x) (not (given ?x)) => (printout t \"fired\" crlf))");
    RunCommand("(assert (given 2))");
    PassesBeforeHalt = 200;
    FireRules(-2);
    int64_t afterFew = MemoryBytesInUse();
    // What the callbacks leave is freed as the passes go: the clean-up
    // comes in steps, so the figure moves a little, but never grows with
    // the number of passes.
    Passes = 0;
    PassesBeforeHalt = 20000;
    FireRules(-2);
    EXPECT_LT(MemoryBytesInUse() - afterFew, 32 * 1024);
    EXPECT_EQ(AllOutput().find("fired"), std::string::npos);
}

TEST_F(RunLoopTest, StatisticsGiveTheCountsOfTheRun)
{
    RunCommand("(defrule r (a ?) =>)");
    RunCommand("(reset)");
    RunCommand("(assert (a 1) (a 2) (a 3))");
    RunCommand("(watch statistics)");
    RunCommand("(run)");
    std::string dialog;
    for (const auto &write : Writes())
        if (write.logicalName == "wdialog") dialog += write.text;
    // Four facts at every pass; 3, 2, 1 and 0 activations: means over the
    // firings plus one, rounded. The time lines come only when the run
    // took measurable time.
    const std::string counts = "4 mean number of facts (4 maximum).\n";
    size_t at = dialog.find(counts);
    ASSERT_NE(at, std::string::npos) << dialog;
    std::string head = dialog.substr(0, at);
    if (head != "3 rules fired\n") {
        double seconds = -1.0, rate = -1.0;
        char tail[4] = "";
        ASSERT_EQ(std::sscanf(head.c_str(), "3 rules fired        Run time is %lf seconds.\n%lf rules per second%2c",
                              &seconds, &rate, tail),
                  3)
            << head;
        EXPECT_GT(seconds, 0.0);
        EXPECT_GT(rate, 0.0);
        EXPECT_EQ(std::string(tail, 2), ".\n");
    }
    long instances = -1, instancesMaximum = -1;
    std::string rest = dialog.substr(at + counts.size());
    ASSERT_EQ(std::sscanf(rest.c_str(), "%ld mean number of instances (%ld maximum).\n", &instances,
                          &instancesMaximum),
              2)
        << rest;
    EXPECT_EQ(rest.substr(rest.find(").\n") + 3), "2 mean number of activations (3 maximum).\n");
}

// The activations of the current module's agenda, as salience and the
// activation's age.
struct Placed {
    int salience;
    uint32_t timeTag;
    uint32_t complexity;
};

std::vector<Placed> AgendaOrder()
{
    std::vector<Placed> order;
    for (struct activationRecord *a = NextActivation(nullptr); a != nullptr; a = NextActivation(a))
        order.push_back({a->salience, a->timeTag, a->rule->complexity & 0x7FFu});
    return order;
}

// Long agendas keep the order a walk from the front gives: salience first,
// then the strategy, through inserts, removals and re-sorts.
TEST_F(RunLoopTest, LongAgendasKeepTheirOrder)
{
    RunCommand("(defrule high (declare (salience 5)) (n ?x&:(= (mod ?x 3) 0)) =>)");
    RunCommand("(defrule plain (n ?x) =>)");
    RunCommand("(defrule tested (n ?x&:(> ?x 0)) (n ?y&:(= ?y (+ ?x 1))) =>)");
    RunCommand("(reset)");
    RunCommand("(loop-for-count (?i 1 150) (assert (n (mod (* ?i 37) 151))))");
    RunCommand("(loop-for-count (?i 1 150) (if (= (mod ?i 4) 0) then (retract ?i)))");

    struct Case {
        const char *strategy;
        // Whether a may stand before b of equal salience.
        bool (*before)(const Placed &a, const Placed &b);
    };
    const Case cases[] = {
        {"depth", [](const Placed &a, const Placed &b) { return a.timeTag > b.timeTag; }},
        {"breadth", [](const Placed &a, const Placed &b) { return a.timeTag < b.timeTag; }},
        {"complexity",
         [](const Placed &a, const Placed &b) {
             return a.complexity != b.complexity ? a.complexity > b.complexity : a.timeTag < b.timeTag;
         }},
        {"simplicity",
         [](const Placed &a, const Placed &b) {
             return a.complexity != b.complexity ? a.complexity < b.complexity : a.timeTag < b.timeTag;
         }},
    };
    int from = 200;
    for (const Case &each : cases) {
        RunCommand(std::string("(set-strategy ") + each.strategy + ")");
        // New activations go in beside the re-sorted ones.
        RunCommand("(loop-for-count (?i " + std::to_string(from) + " " + std::to_string(from + 60) +
                   ") (assert (n ?i)))");
        from += 100;
        std::vector<Placed> order = AgendaOrder();
        ASSERT_GT(order.size(), 200u);
        for (size_t i = 0; i + 1 < order.size(); i++) {
            const Placed &a = order[i], &b = order[i + 1];
            bool inOrder = a.salience > b.salience || (a.salience == b.salience && each.before(a, b));
            ASSERT_TRUE(inOrder) << each.strategy << " at " << i;
        }
    }
    RunCommand("(set-strategy depth)");
}

// The recency order of lex and mea, read from the facts of each basis: the
// time tags sorted decreasing (a negated pattern's empty binding stays in
// place), compared position by position, an entity beating none, then the
// longer list, then the more complex rule, then the older activation.
struct Recency {
    std::vector<long long> tags; // -1: no entity
    long long first;
    uint32_t complexity;
    uint32_t timeTag;
};

Recency RecencyOf(struct activationRecord *a)
{
    Recency r{{}, -1, a->rule->complexity & 0x7FFu, a->timeTag};
    for (uint32_t i = 0; i < a->basis->bindCount; i++) {
        struct alphaMatchRecord *alpha = a->basis->bindings[i].alpha;
        r.tags.push_back(alpha != nullptr && alpha->entity != nullptr ? alpha->entity->timeTag : -1);
    }
    if (!r.tags.empty()) r.first = r.tags[0];
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < r.tags.size(); i++)
            if (r.tags[i] >= 0 && r.tags[i + 1] >= 0 && r.tags[i] < r.tags[i + 1]) {
                std::swap(r.tags[i], r.tags[i + 1]);
                swapped = true;
            }
    }
    return r;
}

// Whether a may stand before b of equal salience under lex.
bool LexBefore(const Recency &a, const Recency &b)
{
    for (size_t i = 0; i < a.tags.size() && i < b.tags.size(); i++) {
        if (a.tags[i] < 0 && b.tags[i] < 0) continue;
        if (a.tags[i] < 0 || b.tags[i] < 0) return b.tags[i] < 0;
        if (a.tags[i] != b.tags[i]) return a.tags[i] > b.tags[i];
    }
    if (a.tags.size() != b.tags.size()) return a.tags.size() > b.tags.size();
    if (a.complexity != b.complexity) return a.complexity > b.complexity;
    return a.timeTag < b.timeTag;
}

bool MeaBefore(const Recency &a, const Recency &b)
{
    if (a.first != b.first) return a.first > b.first;
    return LexBefore(a, b);
}

TEST_F(RunLoopTest, LongAgendasKeepTheRecencyOrders)
{
    RunCommand("(defrule one (n ?x) =>)");
    RunCommand("(defrule two (m ?y) (n ?x&:(> ?x ?y)) =>)");
    RunCommand("(defrule three (n ?x) (not (m ?x)) (m ?y&:(= ?y (- ?x 1))) =>)");
    RunCommand("(defrule four (declare (salience 3)) (m ?y) (n ?x&:(= ?x (* 2 ?y))) =>)");
    for (const char *strategy : {"lex", "mea"}) {
        RunCommand(std::string("(set-strategy ") + strategy + ")");
        RunCommand("(reset)");
        RunCommand("(loop-for-count (?i 1 60) (assert (n (mod (* ?i 17) 61))) (if (= (mod ?i 5) 0) then "
                   "(assert (m (mod (* ?i 13) 61)))))");
        // Retractions take activations out from the middle of the index.
        RunCommand("(loop-for-count (?i 1 70) (if (= (mod ?i 9) 0) then (retract ?i)))");
        RunCommand("(loop-for-count (?i 61 75) (assert (m ?i) (n (+ ?i 3))))");
        std::vector<Recency> order;
        std::vector<int> saliences;
        for (struct activationRecord *a = NextActivation(nullptr); a != nullptr; a = NextActivation(a)) {
            order.push_back(RecencyOf(a));
            saliences.push_back(a->salience);
        }
        ASSERT_GT(order.size(), 100u);
        bool mea = std::string(strategy) == "mea";
        for (size_t i = 0; i + 1 < order.size(); i++) {
            bool inOrder = saliences[i] > saliences[i + 1] ||
                           (saliences[i] == saliences[i + 1] &&
                            (mea ? MeaBefore(order[i], order[i + 1]) : LexBefore(order[i], order[i + 1])));
            ASSERT_TRUE(inOrder) << strategy << " at " << i;
        }
    }
    RunCommand("(set-strategy depth)");
}

// The current module's agenda as salience, rule and the first fact bound.
std::string AgendaText()
{
    std::string text;
    for (struct activationRecord *a = NextActivation(nullptr); a != nullptr; a = NextActivation(a)) {
        auto *fact = reinterpret_cast<struct factRecord *>(a->basis->bindings[0].alpha->entity);
        text += std::to_string(a->salience) + " " + ActivationRuleName(a) + " f-" +
                std::to_string(fact->factIndex) + "\n";
    }
    return text;
}

// The activation of a one-pattern rule for the fact with the index, found
// through the rule's matches so that the agenda is not read.
struct activationRecord *ActivationFor(const char *ruleName, int32_t factIndex)
{
    auto *rule = static_cast<struct defrule *>(LookupDefrule(ruleName));
    for (struct partialMatchRecord *match = rule->lastJoin->betaMemory; match != nullptr; match = match->next) {
        auto *fact = reinterpret_cast<struct factRecord *>(match->bindings[0].alpha->entity);
        struct activationRecord **slot = PartialMatchActivationSlot(match);
        if (fact->factIndex == factIndex && slot != nullptr) return *slot;
    }
    return nullptr;
}

// An activation given a new salience or moved to the top from outside
// stays where it is put, and the list may then be out of order: later
// activations go before the first one they go before, as a walk from the
// front places them, until the agenda is re-sorted.
TEST_F(RunLoopTest, AgendasChangedFromOutsideKeepWhereAWalkPlaces)
{
    RunCommand("(defrule plain (n ?x) =>)");
    RunCommand("(defrule high (declare (salience 10)) (h ?x) =>)");
    RunCommand("(reset)");
    RunCommand("(assert (n 1) (n 2) (n 3))");
    // Placed by the salience it was made with, then given another.
    struct activationRecord *first = ActivationFor("plain", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SetActivationSalience(first, 50), 0);
    EXPECT_EQ(AgendaText(), "0 plain f-3\n0 plain f-2\n50 plain f-1\n");
    // Not after the last one, though they go after it in order.
    RunCommand("(assert (h 4) (n 5))");
    EXPECT_EQ(AgendaText(), "10 high f-4\n0 plain f-5\n0 plain f-3\n0 plain f-2\n50 plain f-1\n");
    EXPECT_EQ(MoveActivationToTop(ActivationFor("plain", 2)), 1);
    RunCommand("(assert (n 6))");
    EXPECT_EQ(AgendaText(),
              "0 plain f-6\n0 plain f-2\n10 high f-4\n0 plain f-5\n0 plain f-3\n50 plain f-1\n");
    // Re-sorting takes the rules' saliences again and puts all in order.
    RunCommand("(refresh-agenda)");
    RunCommand("(assert (n 7))");
    EXPECT_EQ(AgendaText(), "10 high f-4\n0 plain f-7\n0 plain f-6\n0 plain f-5\n0 plain f-3\n0 plain "
                            "f-2\n0 plain f-1\n");
}

} // namespace

namespace {
void RetractNewest() { RunCommand("(retract 1)"); }
void FocusOnOther() { FocusOnModule(LookupDefmodule("OTHER")); }
} // namespace

// The run starts from the agenda and focus stack the before-run functions
// leave: the activation they take away does not fire, a module they focus
// goes first, and functions that change nothing leave the run as it was.
TEST_F(RunLoopTest, TheRunStartsFromWhatTheBeforeRunFunctionsLeave)
{
    RunCommand("(defrule r (a ?x) => (printout t \"fired \" ?x crlf))");
    RunCommand("(assert (a 0) (a 1))");
    ASSERT_TRUE(AddBeforeRunFunction("before", RetractNewest, 0));
    Writes().clear();
    EXPECT_EQ(FireRules(-1), 1);
    EXPECT_EQ(AllOutput(), "fired 0\n");
    RemoveBeforeRunFunction("before");

    RunCommand("(clear)");
    RunCommand("(defmodule MAIN (export ?ALL))");
    RunCommand("(defrule r (a ?x) => (printout t \"fired \" ?x crlf))");
    RunCommand("(defmodule OTHER (import MAIN ?ALL))");
    RunCommand("(defrule OTHER::s (a ?) => (printout t \"other first\" crlf))");
    RunCommand("(set-current-module MAIN)");
    RunCommand("(assert (a 2))");
    ASSERT_TRUE(AddBeforeRunFunction("before", FocusOnOther, 0));
    Writes().clear();
    EXPECT_EQ(FireRules(-1), 2);
    EXPECT_EQ(AllOutput(), "other first\nfired 2\n");
    RemoveBeforeRunFunction("before");

    ASSERT_TRUE(AddBeforeRunFunction("before", BeforeRun, 0));
    RunCommand("(watch focus)");
    Writes().clear();
    EXPECT_EQ(FireRules(-1), 0);
    EXPECT_EQ(TraceText(), "==> Focus MAIN\n<== Focus MAIN\n");
}
