// Atom tables: bucket numbers, interning, the ephemeral lifecycle and its
// statistics, the permanent atoms, count-down errors, matching, numbering.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"

// Exercises the atom tables through interning, lookup, reference counts and clean-ups. A new atom
// starts with a zero count on the ephemeral list; a raised count carries it through a purge, and a
// drop back to zero lists it again. The tests share engine state: EvaluationDepth decides which
// listed atoms a purge may free, two totals follow the list, and error text and exit codes are
// captured for checking. Integers with equal remainders modulo 167 are used to fill one bucket,
// which makes chain order predictable.
class AtomTables : public enginetest::EngineTest {};
using enginetest::ExitCodes;
using enginetest::TextOf;

namespace {

// Builds the word from single bytes, first byte lowest, so the expected values do not depend on
// the machine's byte order. The top byte is widened before the shift because a value of 128 or
// more would not fit a signed int.
uint32_t LittleEndianWord(const char *four)
{
    const unsigned char *b = (const unsigned char *)four;
    return b[0] | (b[1] << 8) | (b[2] << 16) | ((uint32_t)b[3] << 24);
}

// Interns a symbol at a deeper evaluation depth than the current one.
SYMBOL_HN *InternDeeper(const char *text)
{
    // The depth is raised only around the call. An atom made this way from depth 0 carries depth
    // 1, so a purge at depth 0 may free it.
    EvaluationDepth++;
    SYMBOL_HN *atom = InternSymbol(text);
    EvaluationDepth--;
    return atom;
}

} // namespace

TEST(AtomHashes, BucketNumbersFollowTheByteByByteSums)
{
    EXPECT_EQ(SymbolTextHash("", 1013), 0u);
    EXPECT_EQ(SymbolTextHash("abcd", 1013), LittleEndianWord("abcd") % 1013);
    // Leftover characters go into a zeroed word from its first byte on.
    EXPECT_EQ(SymbolTextHash("abcdef", 1013),
              (LittleEndianWord("abcd") + LittleEndianWord("ef\0\0")) % 1013);
    // The bytes of TRUE are 54 52 55 45 in hexadecimal; with the first one lowest they read
    // 0x45555254.
    EXPECT_EQ(SymbolTextHash("TRUE", 1013), 0x45555254u % 1013);

    const unsigned char bits[6] = {1, 2, 3, 4, 200, 7};
    // The first four bytes form one word, but the leftover bytes 200 and 7 are added singly, not
    // packed into a second word as for symbols.
    EXPECT_EQ(BitMapHash(bits, 6, 167), (0x04030201u + 200 + 7) % 167);

    EXPECT_EQ(IntegerHash(5, 167), 5u);
    // The sign is dropped before the remainder is taken, so 5 and -5 share a bucket, as does 172 =
    // 167 + 5.
    EXPECT_EQ(IntegerHash(-5, 167), 5u);
    EXPECT_EQ(IntegerHash(172, 167), 5u);
    // The magnitude 2147483648 does not fit a signed 32-bit integer, so the expected value is
    // computed in an unsigned 64-bit type.
    EXPECT_EQ(IntegerHash(INT32_MIN, 167), (unsigned long)(2147483648ull % 167));

    EXPECT_EQ(FloatHash(1.5, 503), 0u); // 0x3FF8000000000000: low word zero
    EXPECT_EQ(FloatHash(0.1, 503), 0x9999999Au % 503);
}

TEST_F(AtomTables, InterningReturnsTheSameAtomForTheSameValue)
{
    SYMBOL_HN *symbol = InternSymbol("gamma-ray");
    EXPECT_EQ(InternSymbol("gamma-ray"), symbol);
    EXPECT_EQ(LookUpSymbol("gamma-ray"), symbol);
    EXPECT_STREQ(symbol->contents, "gamma-ray");
    EXPECT_EQ(symbol->count, 0);
    EXPECT_EQ(symbol->ephemeral, 1u);
    EXPECT_EQ(symbol->bucket, SymbolTextHash("gamma-ray", SYMBOL_HASH_SIZE));

    EXPECT_EQ(LookUpSymbol("never-interned"), nullptr);
    // The repeated lookup shows that the first one did not add the symbol.
    EXPECT_EQ(LookUpSymbol("never-interned"), nullptr);

    EXPECT_EQ(InternFloat(2.25), InternFloat(2.25));
    EXPECT_NE(InternFloat(2.25), InternFloat(2.5));
    EXPECT_EQ(InternInteger(-77), InternInteger(-77));
    EXPECT_EQ(LookUpInteger(-77), InternInteger(-77));
    EXPECT_EQ(LookUpInteger(123456), nullptr);

    // The second array is the first plus a zero byte, so comparing only the first three bytes
    // would wrongly match them.
    const char a[] = {1, 2, 3}, b[] = {1, 2, 3, 0};
    EXPECT_EQ(InternBitMap(a, 3), InternBitMap(a, 3));
    EXPECT_NE(InternBitMap(a, 3), InternBitMap(b, 4)); // the length counts
}

TEST_F(AtomTables, NewAtomsJoinTheTailOfTheirBucketChain)
{
    // All three values hash to 5, and nothing else may sit in that bucket because the whole chain
    // is compared below.
    INTEGER_HN *five = InternInteger(5);
    INTEGER_HN *minusFive = InternInteger(-5);
    INTEGER_HN *other = InternInteger(172);
    ASSERT_EQ(five->bucket, minusFive->bucket);
    ASSERT_EQ(five->bucket, other->bucket);

    std::vector<int32_t> chain;
    for (INTEGER_HN *atom = CurrentIntegerTable()[5]; atom != nullptr; atom = atom->next) {
        chain.push_back(atom->contents);
    }
    EXPECT_EQ(chain, (std::vector<int32_t>{5, -5, 172}));
}

TEST_F(AtomTables, PermanentAtomsExistFromSetUpAndSurviveEveryCleanup)
{
    PeriodicCleanup(1, 0);
    EXPECT_STREQ(TrueAtom->contents, "TRUE");
    EXPECT_STREQ(FalseAtom->contents, "FALSE");
    EXPECT_STREQ(PlusInfinityAtom->contents, "+oo");
    EXPECT_STREQ(MinusInfinityAtom->contents, "-oo");
    EXPECT_EQ(ZeroAtom->contents, 0);
    EXPECT_EQ(LookUpSymbol("TRUE"), TrueAtom);
    EXPECT_EQ(LookUpSymbol("-oo"), MinusInfinityAtom);
    EXPECT_EQ(LookUpInteger(0), ZeroAtom);
    // This one reference is what keeps the atom through the clean-up above.
    EXPECT_EQ(TrueAtom->count, 1);
    EXPECT_EQ(ZeroAtom->ephemeral, 0u);

    // After tables are swapped in, the globals are fetched again by lookup.
    TrueAtom = nullptr;
    ZeroAtom = nullptr;
    // The lookups have to find the existing atoms again. The pointers are engine globals, so they
    // must be valid once more before the test ends.
    RefreshBooleanSymbols();
    EXPECT_EQ(TrueAtom, LookUpSymbol("TRUE"));
    EXPECT_EQ(ZeroAtom, LookUpInteger(0));
}

TEST_F(AtomTables, EphemeralAtomsAreFreedByACleanupAtAShallowerDepth)
{
    SYMBOL_HN *kept = InternDeeper("kept-by-count");
    InternDeeper("dropped-unreferenced");
    // Raising the count does not take the atom off the ephemeral list; the next purge does that
    // when it finds the count above zero.
    kept->count++;

    PurgeEphemeralAtoms();
    EXPECT_EQ(LookUpSymbol("dropped-unreferenced"), nullptr);
    EXPECT_EQ(LookUpSymbol("kept-by-count"), kept);
    EXPECT_EQ(kept->ephemeral, 0u); // referenced atoms leave the list

    // Counted back to zero it is listed again, keeping the depth it was made at.
    DropSymbolReference(kept);
    EXPECT_EQ(kept->ephemeral, 1u);
    // The atom was made at depth 1, so a purge at depth 1 leaves it alone and only the one at
    // depth 0 frees it.
    EvaluationDepth = 1;
    PurgeEphemeralAtoms();
    EXPECT_EQ(LookUpSymbol("kept-by-count"), kept);
    EvaluationDepth = 0;
    PurgeEphemeralAtoms();
    EXPECT_EQ(LookUpSymbol("kept-by-count"), nullptr);
}

TEST_F(AtomTables, AnAtomAtTheCurrentDepthStaysUntilACleanupAtEveryDepth)
{
    InternSymbol("made-at-top-level");
    // The atom was made at depth 0 and the purge runs at depth 0. Only deeper atoms are freed, so
    // it stays.
    PurgeEphemeralAtoms();
    EXPECT_NE(LookUpSymbol("made-at-top-level"), nullptr);
    // The first argument of 1 makes the clean-up ignore depth.
    PeriodicCleanup(1, 0);
    EXPECT_EQ(LookUpSymbol("made-at-top-level"), nullptr);
}

TEST_F(AtomTables, EphemeralAtomsAreChargedToTheCleanupStatistics)
{
    struct Case {
        const char *kind;
        void (*make)();
        uint32_t bytes;
    };
    // Static, because a lambda without captures can use only such locals, and captures would
    // prevent the conversion to a plain function pointer.
    static const double xs[] = {1.0, 2.0}, ys[] = {0.0, 1.0};
    const Case cases[] = {
        {"symbol", [] { InternSymbol("charged-symbol"); }, 14 + 10 + 8},
        {"float", [] { InternFloat(31.75); }, 18 + 8},
        {"integer", [] { InternInteger(31750); }, 14 + 8},
        {"bit map", [] { InternBitMap("\x01\x02", 2); }, 16 + 4 + 8},
        {"fuzzy value",
         [] {
             struct fuzzy_value value = {nullptr, 2, 2, (double *)xs, (double *)ys};
             InternFuzzyValue(&value);
         },
         14 + 40 + 8},
    };
    for (const Case &c : cases) {
        // Taken anew for every case, since the earlier atoms are still listed and their charges
        // add up. Each value must also be new to its table, or interning would just return the
        // existing atom.
        uint32_t items = EphemeralItemCount, bytes = EphemeralByteEstimate;
        c.make();
        EXPECT_EQ(EphemeralItemCount, items + 1) << c.kind;
        EXPECT_EQ(EphemeralByteEstimate, bytes + c.bytes) << c.kind;
    }
    // Leaving the list takes the same amounts away.
    PeriodicCleanup(1, 0);
    EXPECT_EQ(EphemeralItemCount, 0u);
    EXPECT_EQ(EphemeralByteEstimate, 0u);
}

TEST_F(AtomTables, CountingUpAndDownBeforeACleanupListsTheAtomOnce)
{
    SYMBOL_HN *atom = InternSymbol("up-and-down");
    // Read after interning, when the atom has already been charged. It is still listed when its
    // count returns to zero, so a second listing would show up as a higher total.
    uint32_t items = EphemeralItemCount, bytes = EphemeralByteEstimate;
    atom->count++;
    DropSymbolReference(atom);
    EXPECT_EQ(EphemeralItemCount, items);
    EXPECT_EQ(EphemeralByteEstimate, bytes);

    PeriodicCleanup(1, 0);
    EXPECT_EQ(LookUpSymbol("up-and-down"), nullptr);
    EXPECT_EQ(EphemeralItemCount, 0u);
}

TEST_F(AtomTables, CountingDownPastZeroIsAnInternalError)
{
    struct Case {
        void (*drop)();
        const char *id;
    };
    const Case cases[] = {
        {[] { DropSymbolReference(InternSymbol("zero-symbol")); }, "ID = SYMBOL4\n"},
        {[] {
             SYMBOL_HN *atom = InternSymbol("negative-symbol");
             // A count of zero and a negative count are reported under different identifiers, so
             // the negative one is set by hand and put back to zero after the call.
             atom->count = -1;
             DropSymbolReference(atom);
             atom->count = 0;
         },
         "ID = SYMBOL3\n"},
        {[] { DropFloatReference(InternFloat(-8.5)); }, "ID = SYMBOL5\n"},
        {[] { DropIntegerReference(InternInteger(8585)); }, "ID = SYMBOL6\n"},
        {[] {
             BITMAP_HN *atom = InternBitMap("n", 1);
             atom->count = -1;
             DropBitMapReference(atom);
             atom->count = 0;
         },
         "ID = SYMBOL7\n"},
        {[] { DropBitMapReference(InternBitMap("zz", 2)); }, "ID = SYMBOL8\n"},
        {[] { InternSymbol(nullptr); }, "ID = SYMBOL1\n"},
        {[] { InternBitMap(nullptr, 3); }, "ID = SYMBOL2\n"},
        {[] { InternFuzzyValue(nullptr); }, "ID = FUZZY VALUE901\n"},
    };
    for (const Case &c : cases) {
        enginetest::Writes().clear();
        // Both captures are emptied for each case, so the text and the single exit code 5 belong
        // to that case alone.
        ExitCodes().clear();
        // The exit request is recorded instead of ending the process, so control comes back here
        // and the remaining cases run.
        c.drop();
        std::string error = TextOf("werror");
        EXPECT_NE(error.find("*** NELKO SYSTEM ERROR ***"), std::string::npos) << c.id;
        EXPECT_NE(error.find(c.id), std::string::npos) << error;
        EXPECT_EQ(ExitCodes(), std::vector<int>{5}) << c.id;
    }
}

TEST_F(AtomTables, FuzzyValueAtomsCompareNamesPointsAndMemberships)
{
    double xs[] = {1.0, 5.0, 9.0};
    double ys[] = {0.0, 1.0, 0.0};
    double otherYs[] = {0.0, 0.5, 0.0};
    SYMBOL_HN *name = InternSymbol("medium");
    // The variants below each change one thing, the memberships or the name, so each inequality
    // tests one part of the comparison.
    struct fuzzy_value value = {name, 3, 3, xs, ys};
    struct fuzzy_value differentY = {name, 3, 3, xs, otherYs};
    struct fuzzy_value unnamed = {nullptr, 3, 3, xs, ys};

    FUZZY_VALUE_HN *atom = InternFuzzyValue(&value);
    EXPECT_EQ(InternFuzzyValue(&value), atom);
    EXPECT_NE(InternFuzzyValue(&differentY), atom);
    EXPECT_NE(InternFuzzyValue(&unnamed), atom);
    EXPECT_EQ(atom->bucket, FuzzyValueHash(&value, FUZZY_VALUE_HASH_SIZE));

    // The atom holds its own tight copy; the caller keeps its record.
    ASSERT_NE(atom->contents, &value);
    EXPECT_NE(atom->contents->x, xs);
    EXPECT_EQ(atom->contents->maxn, 3);
    // Changing the caller's array after interning must not reach the atom, which still reads 1.0.
    ys[1] = 0.25;
    EXPECT_EQ(atom->contents->y[1], 1.0);

    // Counting the atom counts its name symbol too.
    int32_t nameCount = name->count;
    // The count is raised through RetainAtom and not directly, because a plain increment would
    // miss the name symbol.
    RetainAtom(FUZZY_VALUE, atom);
    EXPECT_EQ(atom->count, 1);
    EXPECT_EQ(name->count, nameCount + 1);
    ReleaseAtom(FUZZY_VALUE, atom);
    EXPECT_EQ(atom->count, 0);
    EXPECT_EQ(name->count, nameCount);
    EXPECT_EQ(atom->ephemeral, 1u);
}

TEST(FuzzyValueHashing, NameHashPlusLowWordsOfTheMemberships)
{
    double xs[] = {0.0, 1.0};
    double ys[] = {0.1, 1.0};
    // With no name to add, the sum is 0x9999999A for 0.1 plus 0 for 1.0.
    struct fuzzy_value unnamed = {nullptr, 2, 2, xs, ys};
    // 0.1 is 0x3FB999999999999A; 1.0 has a zero low word.
    EXPECT_EQ(FuzzyValueHash(&unnamed, 167), 0x9999999Au % 167);
}

TEST_F(AtomTables, FreeingAFuzzyValueAtomReleasesItsCopy)
{
    double xs[] = {1.0, 2.0, 3.0, 4.0};
    double ys[] = {0.0, 0.5, 1.0, 0.0};
    // Without a name no symbol atom enters the measurement. Four points need two arrays of four
    // doubles, the last term of the expected size.
    struct fuzzy_value value = {nullptr, 4, 4, xs, ys};
    // Freed blocks kept in the pools still count as memory in use, so they are subtracted;
    // otherwise the release could not be seen.
    auto busyBytes = [] { return MemoryBytesInUse() - PooledFreeBytes(); };
    double otherYs[] = {1.0, 1.0, 1.0, 1.0};
    struct fuzzy_value held = {nullptr, 4, 4, xs, otherYs};
    // The raised count keeps this atom alive through both clean-ups, so it is part of the baseline
    // and cancels out.
    InternFuzzyValue(&held)->count++; // the table's own storage is in place
    PeriodicCleanup(1, 0);
    int64_t before = busyBytes();
    InternFuzzyValue(&value);
    // The atom, its list cell, its record and both arrays.
    EXPECT_EQ(busyBytes() - before,
              (int64_t)(sizeof(FUZZY_VALUE_HN) + sizeof(struct ephemeralCell) +
                        sizeof(struct fuzzy_value) + 2 * 4 * sizeof(double)));
    PeriodicCleanup(1, 0);
    EXPECT_EQ(busyBytes(), before);
}

TEST_F(AtomTables, CountingDownFuzzyValuesPastZeroIsAnInternalError)
{
    double xs[] = {1.0};
    double ys[] = {1.0};
    struct fuzzy_value value = {nullptr, 1, 1, xs, ys};
    FUZZY_VALUE_HN *atom = InternFuzzyValue(&value);

    DropFuzzyValueReference(atom);
    EXPECT_NE(TextOf("werror").find("ID = FUZZY VALUE904\n"), std::string::npos);
    // A count of zero gave the first identifier; a negative one must give the other. The captures
    // are not cleared in between, which is why two exit codes are expected at the end.
    atom->count = -1;
    DropFuzzyValueReference(atom);
    EXPECT_NE(TextOf("werror").find("ID = FUZZY VALUE903\n"), std::string::npos);
    EXPECT_EQ(ExitCodes(), (std::vector<int>{5, 5}));
    atom->count = 0;
}

TEST_F(AtomTables, MatchingSymbolsSkipsInternalNamesAndEphemeralAtoms)
{
    // Each text has its part: "pineapple" contains "apple" but does not start with "ap",
    // "(apple-internal)" is passed over because of its parenthesis, and "banana" never matches.
    const char *named[] = {"apple-pie", "pineapple", "(apple-internal)", "apricot", "banana"};
    for (const char *text : named)
        InternSymbol(text)->count++;
    InternSymbol("apple-fresh"); // still ephemeral
    // The first argument is 0, so "apple-fresh", made at the current depth, is not freed. It stays
    // in the table as an ephemeral atom, which the search then has to skip.
    PeriodicCleanup(0, 0);       // takes the counted atoms off the ephemeral list

    // Each match is passed back in as the place to go on from, and null starts at the beginning.
    // With contains at 0 the text must be a prefix; with 1 it may stand anywhere.
    auto walk = [](const char *text, int contains) {
        std::vector<std::string> found;
        for (SYMBOL_HN *atom = NextMatchingSymbol(text, std::strlen(text), nullptr, contains);
             atom != nullptr; atom = NextMatchingSymbol(text, std::strlen(text), atom, contains)) {
            found.push_back(atom->contents);
        }
        return found;
    };
    // Results come in bucket order; these texts hash to increasing buckets.
    auto bucketOrder = [](std::vector<std::string> texts) {
        // Texts with equal hashes would come out in no fixed order, so this expectation needs the
        // compared texts to fall into different buckets.
        std::sort(texts.begin(), texts.end(), [](const std::string &a, const std::string &b) {
            return SymbolTextHash(a.c_str(), SYMBOL_HASH_SIZE) <
                   SymbolTextHash(b.c_str(), SYMBOL_HASH_SIZE);
        });
        return texts;
    };
    EXPECT_EQ(walk("ap", 0), bucketOrder({"apple-pie", "apricot"}));
    EXPECT_EQ(walk("apple", 1), bucketOrder({"apple-pie", "pineapple"}));
    EXPECT_TRUE(walk("internal", 1).empty());

    long count = 0;
    struct symbolMatch *list = CollectMatchingSymbols("ap", &count);
    EXPECT_EQ(count, 2);
    std::vector<std::string> collected;
    for (struct symbolMatch *cell = list; cell != nullptr; cell = cell->next)
        collected.push_back(cell->match->contents);
    std::vector<std::string> newestFirst = bucketOrder({"apple-pie", "apricot"});
    // The collected list runs opposite to the search: the match found last comes first.
    std::reverse(newestFirst.begin(), newestFirst.end());
    EXPECT_EQ(collected, newestFirst);
    FreeSymbolMatchList(list);
}

TEST_F(AtomTables, ImageNumberingFollowsBucketOrderAndIsUndone)
{
    PeriodicCleanup(1, 0);
    SYMBOL_HN *needed = InternSymbol("needed-in-image");
    needed->count++;
    needed->neededAtom = 1;

    // With 1, every symbol is numbered whatever its neededAtom flag says. The index overwrites the
    // bucket field, which is why the loop below reads indexes from there.
    NumberAtomsForImage(1);
    std::vector<unsigned> indexes;
    for (int i = 0; i < SYMBOL_HASH_SIZE; i++) {
        for (SYMBOL_HN *atom = CurrentSymbolTable()[i]; atom != nullptr; atom = atom->next)
            indexes.push_back(atom->bucket);
    }
    ASSERT_GE(indexes.size(), 5u); // TRUE, FALSE, +oo, -oo and the new symbol at least
    for (unsigned i = 0; i < indexes.size(); i++)
        EXPECT_EQ(indexes[i], i);

    // Every symbol's flag is written, not just the one of interest, so exactly one symbol is
    // marked and must receive index 0.
    for (int i = 0; i < SYMBOL_HASH_SIZE; i++) {
        for (SYMBOL_HN *atom = CurrentSymbolTable()[i]; atom != nullptr; atom = atom->next)
            atom->neededAtom = (atom == needed);
    }
    NumberAtomsForImage(0);
    EXPECT_EQ(needed->bucket, 0u);
    EXPECT_EQ(ZeroAtom->bucket, 0u); // unneeded atoms are not numbered

    // Until this call the bucket fields hold image indexes, so it has to come before anything that
    // finds an atom's chain through its bucket, such as the purge below.
    RestoreAtomBuckets();
    EXPECT_EQ(needed->bucket, SymbolTextHash("needed-in-image", SYMBOL_HASH_SIZE));
    EXPECT_EQ(ZeroAtom->bucket, 0u);
    // The purge finds the atom in its bucket again.
    DropSymbolReference(needed);
    PeriodicCleanup(1, 0);
    EXPECT_EQ(LookUpSymbol("needed-in-image"), nullptr);
    EXPECT_TRUE(ExitCodes().empty());
}

TEST_F(AtomTables, ManyAtomsStayFindableThroughGrowthAndPurges)
{
    // The atoms are made at depth 1 so that the purge at depth 0 can free the uncounted ones.
    EvaluationDepth = 1;
    for (int32_t i = 0; i < 5000; i++) {
        // For i = 0 this returns the permanent zero atom, already first in the chain, instead of
        // making a new one.
        INTEGER_HN *atom = InternInteger(i * 167); // all in bucket 0
        if (i % 2 == 0) atom->count++;
    }
    EvaluationDepth = 0;
    PurgeEphemeralAtoms();
    for (int32_t i = 0; i < 5000; i++) {
        INTEGER_HN *atom = LookUpInteger(i * 167);
        if (i % 2 == 0) {
            ASSERT_NE(atom, nullptr) << i;
            EXPECT_EQ(atom->contents, i * 167);
        } else {
            EXPECT_EQ(atom, nullptr) << i;
        }
    }
    // The chain kept its creation order, and new atoms still join its tail.
    INTEGER_HN *fresh = InternInteger(1 * 167);
    std::vector<int32_t> chain;
    for (INTEGER_HN *atom = CurrentIntegerTable()[0]; atom != nullptr; atom = atom->next)
        chain.push_back(atom->contents);
    ASSERT_EQ(chain.size(), 2501u); // 2500 kept (the zero atom among them) and the fresh one
    EXPECT_EQ(chain[0], 0);
    EXPECT_EQ(chain[1], 2 * 167);
    EXPECT_EQ(chain.back(), fresh->contents);
    EXPECT_TRUE(ExitCodes().empty());
}

TEST_F(AtomTables, AnInstalledTableServesLookupsAndNewAtoms)
{
    // A prepared table as a compiled image supplies it: two atoms in bucket 3.
    static INTEGER_HN second = {nullptr, 1, 0, 0, 0, 3, 170};
    // The first atom links to the second, so the chain reads 3, then 170 = 167 + 3.
    static INTEGER_HN first = {&second, 1, 0, 0, 0, 3, 3};
    static INTEGER_HN *prepared[INTEGER_HASH_SIZE] = {};
    prepared[3] = &first;

    // Kept so that the engine's own table can go back in before the test ends; the permanent atoms
    // live there.
    INTEGER_HN **original = CurrentIntegerTable();
    SetIntegerTable(prepared);
    EXPECT_EQ(CurrentIntegerTable(), prepared);
    EXPECT_EQ(LookUpInteger(170), &second);
    EXPECT_EQ(InternInteger(3), &first);
    // 337 = 2 * 167 + 3 also falls into bucket 3, so the new atom must be linked behind the last
    // prepared one.
    INTEGER_HN *added = InternInteger(337);
    EXPECT_EQ(second.next, added);

    SetIntegerTable(original);
    // The prepared atoms are reachable only while their table is installed.
    EXPECT_EQ(LookUpInteger(170), nullptr);
    EXPECT_EQ(LookUpInteger(0), ZeroAtom);
}

TEST_F(AtomTables, ALongChainIsSweptOnlyOnceAQuarterOfItIsDoomed)
{
    // 400 kept atoms in one chain; the clean-up then dooms one more atom at
    // a time. A doomed atom is never found again, even before its chain is
    // swept, and the kept atoms keep their order.
    for (int32_t i = 0; i < 400; i++)
        InternInteger((i + 1) * 167)->count++;
    for (int32_t round = 0; round < 300; round++) {
        EvaluationDepth = 1;
        // Negative multiples of 167 fall into bucket 0 as well, and each round uses a new value.
        // Made at depth 1 and uncounted, the atom is doomed by the purge at depth 0.
        InternInteger(-167 * (round + 1));
        EvaluationDepth = 0;
        PurgeEphemeralAtoms();
        ASSERT_EQ(LookUpInteger(-167 * (round + 1)), nullptr) << round;
    }
    // This value was doomed in the first round. Interning it must give a new atom with a zero
    // count at the tail, not bring the old one back.
    INTEGER_HN *again = InternInteger(-167);
    EXPECT_EQ(again->count, 0);
    std::vector<int32_t> chain;
    for (INTEGER_HN *atom = CurrentIntegerTable()[0]; atom != nullptr; atom = atom->next)
        chain.push_back(atom->contents);
    // 1 + 400 + 1 = 402 leaves no room for any of the 300 doomed atoms in the chain that is walked
    // here.
    ASSERT_EQ(chain.size(), 402u); // the zero atom, the 400 kept, the new one
    EXPECT_EQ(chain[0], 0);
    for (int32_t i = 0; i < 400; i++)
        EXPECT_EQ(chain[i + 1], (i + 1) * 167);
    EXPECT_EQ(chain.back(), -167);
    EXPECT_TRUE(ExitCodes().empty());
}
