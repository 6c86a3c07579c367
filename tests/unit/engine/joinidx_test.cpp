// joinidx_test.cpp: a join that indexes its memories meets the matches a
// whole scan would meet, in the same order, through long churn of both
// memories: buckets that outgrow what they hold inline and lose matches from
// any place, tables that grow and close up behind removals, and sides
// dropped after long upkeep and built again. Each program pairs a rule the
// index keys with a twin whose predicate hides the same equality from it;
// the two rules' activations, traced as they are made and dropped, agree.
#include <cstdint>
#include <string>
#include <vector>

#include "language_fixture.h"

extern "C" {
#include "drive.h"
#include "joinidx.h"
#include "match.h"
#include "pattern.h"
#include "rulebld.h"
#include "ruledef.h"
}

using enginetest::LanguageTest;
using enginetest::RunCommand;
using enginetest::Writes;

namespace {

// A repeatable stream of choices.
class Choices {
public:
    explicit Choices(uint64_t seed) : state(seed) {}
    uint32_t Below(uint32_t bound)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (uint32_t)(state >> 33) % bound;
    }

private:
    uint64_t state;
};

// Runs commands, keeping the trace they write.
class Session {
public:
    // What the command printed; it must report no error.
    std::string Run(const std::string &command)
    {
        std::string output = RunCommand(command);
        for (const auto &write : Writes()) {
            if (write.logicalName == "wtrace") trace += write.text;
            EXPECT_NE(write.logicalName, "werror") << command << ": " << write.text;
        }
        return output;
    }

    // The activations of a rule in the trace, made (==>) and dropped (<==),
    // each with its matches.
    std::vector<std::string> ActivationsOf(const std::string &rule) const
    {
        std::vector<std::string> found;
        size_t start = 0;
        while (start < trace.size()) {
            size_t end = trace.find('\n', start);
            if (end == std::string::npos) end = trace.size();
            std::string line = trace.substr(start, end - start);
            start = end + 1;
            size_t at = line.find(" Activation ");
            if (at == std::string::npos) continue;
            // The salience, then the rule's name and its matches.
            size_t name = line.find_first_not_of(' ', line.find(' ', at + 12));
            size_t colon = line.find(':', name);
            if (name == std::string::npos || colon == std::string::npos || line.substr(name, colon - name) != rule)
                continue;
            found.push_back(line.substr(0, 3) + line.substr(colon + 1));
        }
        return found;
    }

    std::string trace;
};

// The facts of each template asserted and not yet retracted, by index.
class FactChurn {
public:
    // With mixed types, keys are symbols and strings of the same names,
    // which share their atoms.
    FactChurn(Session &session, uint32_t keys, bool mixedTypes, uint64_t seed)
        : session(session), keys(keys), mixedTypes(mixedTypes), choices(seed)
    {
    }

    void Assert(int kind)
    {
        std::string key = std::to_string(choices.Below(keys));
        if (mixedTypes) key = choices.Below(2) == 0 ? "s" + key : "\"s" + key + "\"";
        std::string n = std::to_string(choices.Below(3));
        // The multislot holds the key first and the n last, with one or two
        // items between, so that joins on its items count from either end.
        std::string items = key + (choices.Below(2) == 0 ? " x " : " x y ") + n;
        std::string made = session.Run("(assert (" + std::string(1, (char)('a' + kind)) + " (k " + key + ") (n " + n +
                                       ") (id " + std::to_string(nextIndex) + ") (m " + items + ")))");
        ASSERT_EQ(made, "<Fact-" + std::to_string(nextIndex) + ">\n");
        live[kind].push_back(nextIndex++);
    }

    // Retracts the oldest, the newest or one between, so matches leave
    // buckets from every place.
    void Retract(int kind)
    {
        std::vector<int> &facts = live[kind];
        if (facts.empty()) return;
        uint32_t pick = choices.Below(4);
        size_t at = pick == 0 ? 0 : pick == 1 ? facts.size() - 1 : choices.Below((uint32_t)facts.size());
        session.Run("(retract " + std::to_string(facts[at]) + ")");
        facts.erase(facts.begin() + (long)at);
    }

    // Asserts or retracts facts of the kinds given, at random.
    void Churn(int count, std::vector<int> kinds)
    {
        for (int i = 0; i < count; i++) {
            int kind = kinds[choices.Below((uint32_t)kinds.size())];
            if (choices.Below(2) == 0) Assert(kind);
            else Retract(kind);
        }
    }

private:
    Session &session;
    uint32_t keys;
    bool mixedTypes;
    Choices choices;
    int nextIndex = 1;
    std::vector<int> live[3];
};

struct joinNode *LastJoinOf(const char *rule) { return static_cast<struct defrule *>(LookupDefrule(rule))->lastJoin; }

// Whether the join searches an index of the memory a match entering from
// the given direction meets.
bool Indexed(struct joinNode *join, int direction)
{
    struct partialMatchRecord *entering = direction == ENTER_FROM_LEFT
                                              ? join->parent->betaMemory
                                              : static_cast<struct patternNodeBase *>(join->rightInput)->alphaFirst;
    if (entering == nullptr) return false;
    struct indexedMatches candidates;
    return IndexedCandidates(join, entering, direction, &candidates) != 0;
}

void ExpectTwinsAgree(const Session &session, const char *indexed, const char *scanned)
{
    std::vector<std::string> expected = session.ActivationsOf(scanned);
    ASSERT_FALSE(expected.empty()) << scanned;
    EXPECT_EQ(session.ActivationsOf(indexed), expected) << indexed << " against " << scanned;
}

class JoinIndexTest : public LanguageTest {
protected:
    void SetUp() override
    {
        LanguageTest::SetUp();
        RunCommand("(clear)");
    }
    void TearDown() override
    {
        RunCommand("(unwatch all)");
        RunCommand("(clear)");
    }
};

TEST_F(JoinIndexTest, IndexedJoinsMeetWhatWholeScansMeetThroughChurn)
{
    // One key puts every match in one bucket; many keys spread them over a
    // table that grows and closes up behind its removals. Keys of two types
    // that share their values' atoms must still tell them apart.
    struct Case {
        uint32_t keys;
        bool mixedTypes;
    };
    for (Case churn : {Case{2, false}, Case{7, false}, Case{40, false}, Case{7, true}}) {
        uint32_t keys = churn.keys;
        SCOPED_TRACE("keys " + std::to_string(keys) + (churn.mixedTypes ? " of two types" : ""));
        RunCommand("(clear)");
        Session session;
        for (const char *kind : {"a", "b", "c"})
            session.Run(std::string("(deftemplate ") + kind + " (slot k) (slot n) (slot id) (multislot m))");
        // Positive joins on one and on two slots, and a negated one.
        session.Run("(defrule pair (a (k ?k)) (b (k ?k) (n ?n)) =>)");
        session.Run("(defrule pair-scanned (a (k ?k)) (b (k ?j&:(eq ?j ?k)) (n ?n)) =>)");
        session.Run("(defrule triple (a (k ?k)) (b (k ?k) (n ?n)) (c (k ?k) (n ?n)) =>)");
        session.Run("(defrule triple-scanned (a (k ?k)) (b (k ?k) (n ?n)) (c (k ?x&:(eq ?x ?k)) (n ?y&:(eq ?y ?n))) =>)");
        session.Run("(defrule lone (a (k ?k)) (not (b (k ?k))) =>)");
        session.Run("(defrule lone-scanned (a (k ?k)) (not (b (k ?j&:(eq ?j ?k)))) =>)");
        session.Run("(defrule lone-pair (a (k ?k) (n ?n)) (not (b (k ?k) (n ?n))) =>)");
        session.Run("(defrule lone-pair-scanned (a (k ?k) (n ?n)) (not (b (k ?j&:(eq ?j ?k)) (n ?m&:(eq ?m ?n)))) =>)");
        // Keyed joins whose test goes beyond the key.
        session.Run("(defrule apart (a (k ?k) (n ?n)) (b (k ?k) (n ~?n)) =>)");
        session.Run("(defrule apart-scanned (a (k ?k) (n ?n)) (b (k ?j&:(eq ?j ?k)) (n ?m&:(neq ?m ?n))) =>)");
        session.Run("(defrule lone-apart (a (k ?k) (n ?n)) (not (b (k ?k) (n ~?n))) =>)");
        session.Run("(defrule lone-apart-scanned (a (k ?k) (n ?n)) (not (b (k ?j&:(eq ?j ?k)) (n ?m&:(neq ?m ?n)))) =>)");
        // Keyed joins on items of a multislot, counted from its beginning
        // and from its end.
        session.Run("(defrule first-item (a (m ?k $?)) (b (m ?k $?)) =>)");
        session.Run("(defrule first-item-scanned (a (m ?k $?)) (b (m ?j&:(eq ?j ?k) $?)) =>)");
        session.Run("(defrule last-item (a (m $? ?n)) (b (m $? ?n)) =>)");
        session.Run("(defrule last-item-scanned (a (m $? ?n)) (b (m $? ?j&:(eq ?j ?n))) =>)");
        session.Run("(reset)");
        session.Run("(watch activations)");

        FactChurn facts(session, keys, churn.mixedTypes, 17 + keys);
        // Left memories long enough to index, then right ones searched from
        // both sides until both sides are built.
        for (int i = 0; i < 20; i++) facts.Assert(0);
        for (int i = 0; i < 20; i++) facts.Assert(1);
        for (int i = 0; i < 20; i++) facts.Assert(2);
        for (int i = 0; i < 4; i++) facts.Assert(0);
        struct joinNode *pair = LastJoinOf("pair");
        EXPECT_TRUE(Indexed(pair, ENTER_FROM_LEFT));
        EXPECT_TRUE(Indexed(pair, ENTER_FROM_RIGHT));
        EXPECT_TRUE(Indexed(LastJoinOf("first-item"), ENTER_FROM_LEFT));
        EXPECT_TRUE(Indexed(LastJoinOf("last-item"), ENTER_FROM_LEFT));
        facts.Churn(800, {0, 1, 2});
        // Long upkeep of one side with no search of it drops it.
        facts.Churn(600, {1, 2});
        EXPECT_FALSE(Indexed(pair, ENTER_FROM_LEFT));
        facts.Churn(600, {0});
        EXPECT_FALSE(Indexed(pair, ENTER_FROM_RIGHT));
        facts.Churn(800, {0, 1, 2});

        ExpectTwinsAgree(session, "pair", "pair-scanned");
        ExpectTwinsAgree(session, "triple", "triple-scanned");
        ExpectTwinsAgree(session, "lone", "lone-scanned");
        ExpectTwinsAgree(session, "lone-pair", "lone-pair-scanned");
        ExpectTwinsAgree(session, "apart", "apart-scanned");
        ExpectTwinsAgree(session, "lone-apart", "lone-apart-scanned");
        ExpectTwinsAgree(session, "first-item", "first-item-scanned");
        ExpectTwinsAgree(session, "last-item", "last-item-scanned");
    }
}

TEST_F(JoinIndexTest, IndexedJoinsOfInstancesFollowTheirChangingSlots)
{
    Session session;
    session.Run("(defclass L (is-a USER) (role concrete) (pattern-match reactive) (slot k (create-accessor read-write)))");
    session.Run("(defclass R (is-a USER) (role concrete) (pattern-match reactive) (slot k (create-accessor read-write)))");
    session.Run("(defrule pair (object (is-a L) (k ?k)) (object (is-a R) (k ?k)) =>)");
    session.Run("(defrule pair-scanned (object (is-a L) (k ?k)) (object (is-a R) (k ?j&:(eq ?j ?k))) =>)");
    session.Run("(defrule lone (object (is-a L) (k ?k)) (not (object (is-a R) (k ?k))) =>)");
    session.Run("(defrule lone-scanned (object (is-a L) (k ?k)) (not (object (is-a R) (k ?j&:(eq ?j ?k)))) =>)");
    session.Run("(watch activations)");
    Choices choices(5);
    for (int i = 0; i < 30; i++) session.Run("(make-instance [l" + std::to_string(i) + "] of L (k " + std::to_string(i % 7) + "))");
    for (int i = 0; i < 30; i++) session.Run("(make-instance [r" + std::to_string(i) + "] of R (k " + std::to_string(i % 5) + "))");
    for (int i = 0; i < 30; i++) session.Run("(make-instance [l" + std::to_string(30 + i) + "] of L (k " + std::to_string(i % 3) + "))");
    EXPECT_TRUE(Indexed(LastJoinOf("pair"), ENTER_FROM_LEFT));
    // Filed matches whose compared slot changes, instances that go and come.
    for (int i = 0; i < 1200; i++) {
        std::string name = std::string(choices.Below(2) == 0 ? "l" : "r") + std::to_string(choices.Below(60));
        if (choices.Below(4) == 0)
            session.Run("(if (instance-existp [" + name + "]) then (unmake-instance [" + name + "]) else (make-instance [" +
                        name + "] of " + (name[0] == 'l' ? "L" : "R") + " (k 0)))");
        else
            session.Run("(if (instance-existp [" + name + "]) then (send [" + name + "] put-k " +
                        std::to_string(choices.Below(8)) + "))");
    }
    ExpectTwinsAgree(session, "pair", "pair-scanned");
    ExpectTwinsAgree(session, "lone", "lone-scanned");
}

} // namespace
