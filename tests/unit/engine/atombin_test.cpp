// atombin_test.cpp: the atom-table section of binary files: only needed
// atoms are written, indexes follow the table walk, atoms already present
// are found rather than made again, equal fuzzy values load as one atom,
// and a damaged section makes nothing.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "atombin.h"
#include "fuzzy_sets.h"
#include "language_fixture.h"

using enginetest::LanguageTest;
using enginetest::SymbolExists;

namespace {

using Bytes = std::vector<unsigned char>;

// Gives each test a temporary file and a clean set of needed marks. A section gets into the file
// through WriteSection, from marked atoms, or WriteBytes, from bytes made by hand; ReadSection
// then reads whatever the file holds.
class AtomSectionTest : public LanguageTest {
  protected:
    void SetUp() override
    {
        // An override replaces the base class's SetUp, so the engine's own set-up has to be called
        // by hand.
        LanguageTest::SetUp();
        // mkstemp writes the final name over the X characters, so this must be a writable array
        // and path_ can be set only afterwards.
        char pattern[] = "/tmp/atombintestXXXXXX";
        int descriptor = mkstemp(pattern);
        ASSERT_GE(descriptor, 0);
        // Only the unique name is needed; the helpers open the file again by its path.
        close(descriptor);
        path_ = pattern;
        // The marks sit on the shared atoms, so one left by earlier work would put an extra atom
        // into the section.
        ResetAtomNeededMarks();
    }
    void TearDown() override
    {
        ResetAtomNeededMarks();
        std::remove(path_.c_str());
    }

    // Writes the section of the atoms marked needed, as a writer does.
    Bytes WriteSection()
    {
        FILE *file = std::fopen(path_.c_str(), "wb");
        // Numbering comes before writing, because a fuzzy value is written with the index of the
        // symbol that names it.
        NumberAtomsForImage(0);
        WriteAtomTables(file);
        // Closing flushes the data; reading back earlier could find a file cut short.
        std::fclose(file);
        std::ifstream in(path_, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void WriteBytes(const Bytes &bytes)
    {
        // Truncating matters when a shorter section follows a longer one: old bytes left at the
        // end would repair a cut section.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
    }

    // Reads the file back; the arrays stay until FreeAtomTableArrays.
    bool ReadSection(struct atomTableArrays *arrays)
    {
        struct binaryReader reader;
        // Loading the bytes must work even for damaged or empty content, so that a refusal can
        // come only from ReadAtomTables.
        EXPECT_EQ(ReadBinaryFile("test", path_.c_str(), &reader), 1);
        bool read = ReadAtomTables(&reader, arrays) != 0;
        // A section that was read must have used up every byte. A refused one may stop anywhere,
        // so nothing is asked of it.
        if (read) {
            EXPECT_EQ(BinaryBytesLeft(&reader), 0u);
        }
        // The reader goes while the arrays stay in use, so they must not depend on its buffer.
        FreeBinaryReader(&reader);
        return read;
    }

    std::string path_;
};

// Appends the number with its lowest byte first whatever the machine's byte order: 1 becomes 1, 0,
// 0, 0.
void PutUInt32(Bytes &bytes, uint32_t value)
{
    for (int i = 0; i < 4; i++) bytes.push_back((unsigned char)(value >> (8 * i)));
}

void PutDouble(Bytes &bytes, double value)
{
    uint64_t bits;
    // Copies the bit pattern unchanged; a cast to an integer would convert the value instead.
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 8; i++) bytes.push_back((unsigned char)(bits >> (8 * i)));
}

TEST_F(AtomSectionTest, ASectionOfNoAtomsHoldsZeroCountsAndGivesNoArrays)
{
    Bytes bytes = WriteSection();
    // Seven 32-bit numbers, 28 bytes: the symbol count and its text total, the float and integer
    // counts, the bit map count and its total, and the fuzzy value count.
    EXPECT_EQ(bytes, Bytes(4 * 7, 0));
    struct atomTableArrays arrays;
    ASSERT_TRUE(ReadSection(&arrays));
    EXPECT_EQ(arrays.symbols, nullptr);
    EXPECT_EQ(arrays.floats, nullptr);
    EXPECT_EQ(arrays.integers, nullptr);
    EXPECT_EQ(arrays.bitMaps, nullptr);
    EXPECT_EQ(arrays.fuzzyValues, nullptr);
    // All the arrays are null here, so the release must cope with empty ones.
    FreeAtomTableArrays(&arrays);
}

// Writes marked atoms and reads them back while they still exist, so the arrays must hold the very
// same pointers and not copies.
TEST_F(AtomSectionTest, NeededAtomsRoundTripToTheAtomsThatAreThere)
{
    SYMBOL_HN *kept = InternSymbol("atombin-kept");
    SYMBOL_HN *unmarked = InternSymbol("atombin-unmarked");
    FLOAT_HN *number = InternFloat(2.5);
    INTEGER_HN *integer = InternInteger(-70000);
    // A zero in the middle and a 255 would expose a bit map handled as text or as signed
    // characters.
    const unsigned char mapBytes[] = {1, 2, 3, 0, 255};
    BITMAP_HN *map = InternBitMap(mapBytes, sizeof(mapBytes));
    fuzzytest::Set set = fuzzytest::MakeSet({{0.0, 1.0}, {20.0, 0.0}});
    set->name = InternSymbol("atombin-set-name");
    FUZZY_VALUE_HN *fuzzy = InternFuzzyValue(set.get());
    RetainAtom(SYMBOL, kept);
    // Retained like the kept symbol but never marked, which shows that the mark decides what is
    // written, not the use count.
    RetainAtom(SYMBOL, unmarked);
    RetainAtom(FUZZY_VALUE, fuzzy);

    MarkAtomNeeded(SYMBOL, kept);
    MarkAtomNeeded(FLOAT, number);
    MarkAtomNeeded(INTEGER, integer);
    MarkAtomNeeded(BIT_MAP, map);
    // A fuzzy value takes the symbol that names it into the section.
    MarkAtomNeeded(FUZZY_VALUE, fuzzy);
    Bytes bytes = WriteSection();
    // The indexes must be asked for while the numbering made by WriteSection stands;
    // RestoreAtomBuckets then puts the bucket numbers back, before ReadSection has to look atoms
    // up again.
    uint32_t keptIndex = AtomImageIndex(SYMBOL, kept);
    uint32_t nameIndex = AtomImageIndex(SYMBOL, fuzzy->contents->name);
    RestoreAtomBuckets();

    struct atomTableArrays arrays;
    ASSERT_TRUE(ReadSection(&arrays));
    // Two symbols: the one marked directly and the name that came in with the fuzzy value.
    ASSERT_EQ(arrays.symbolCount, 2u);
    EXPECT_EQ(arrays.symbols[keptIndex], kept);
    EXPECT_EQ(arrays.symbols[nameIndex], fuzzy->contents->name);
    EXPECT_NE(keptIndex, nameIndex);
    ASSERT_EQ(arrays.floatCount, 1u);
    EXPECT_EQ(arrays.floats[0], number);
    ASSERT_EQ(arrays.integerCount, 1u);
    EXPECT_EQ(arrays.integers[0], integer);
    ASSERT_EQ(arrays.bitMapCount, 1u);
    EXPECT_EQ(arrays.bitMaps[0], map);
    ASSERT_EQ(arrays.fuzzyValueCount, 1u);
    EXPECT_EQ(arrays.fuzzyValues[0], fuzzy);
    FreeAtomTableArrays(&arrays);
    // Searches the raw bytes, since an unwanted symbol could be in the text without showing in the
    // arrays.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("atombin-unmarked"), std::string::npos);

    // Balances the three retains above.
    ReleaseAtom(SYMBOL, kept);
    ReleaseAtom(SYMBOL, unmarked);
    ReleaseAtom(FUZZY_VALUE, fuzzy);
}

// A section of one symbol and fuzzy values named by it.
Bytes FuzzyValuesNamed(const std::string &name, const std::vector<fuzzytest::Points> &values)
{
    // Builds the section by hand: symbol count, text length, text, four zero counts, then the
    // fuzzy values.
    Bytes bytes;
    PutUInt32(bytes, 1);
    // The length includes the terminator, and so does the text copied next.
    PutUInt32(bytes, (uint32_t)name.size() + 1);
    bytes.insert(bytes.end(), name.c_str(), name.c_str() + name.size() + 1);
    for (int i = 0; i < 4; i++) PutUInt32(bytes, 0); // floats, integers, bit maps and their total
    PutUInt32(bytes, (uint32_t)values.size());
    for (const fuzzytest::Points &points : values) {
        // The name index is 0, the only symbol in the section; the point count follows as a single
        // byte.
        PutUInt32(bytes, 0);
        bytes.push_back((unsigned char)points.size());
        bytes.push_back(0);
        // All x values come first and then all y values, not pairs.
        for (const auto &point : points) PutDouble(bytes, point.first);
        for (const auto &point : points) PutDouble(bytes, point.second);
    }
    return bytes;
}

TEST_F(AtomSectionTest, EqualFuzzyValuesLoadAsOneAtom)
{
    // The first two values are equal point for point and must share one atom; the third has the
    // same name but other points and must stay apart.
    WriteBytes(FuzzyValuesNamed("atombin-twins", {{{0, 0}, {5, 1}, {10, 0}}, {{0, 0}, {5, 1}, {10, 0}}, {{0, 1}, {10, 0}}}));
    struct atomTableArrays arrays;
    ASSERT_TRUE(ReadSection(&arrays));
    ASSERT_EQ(arrays.fuzzyValueCount, 3u);
    EXPECT_EQ(arrays.fuzzyValues[0], arrays.fuzzyValues[1]);
    EXPECT_NE(arrays.fuzzyValues[0], arrays.fuzzyValues[2]);
    EXPECT_EQ(arrays.fuzzyValues[0]->contents->name, arrays.symbols[0]);
    EXPECT_EQ(fuzzytest::PointsOf(arrays.fuzzyValues[2]->contents), (fuzzytest::Points{{0, 1}, {10, 0}}));
    FreeAtomTableArrays(&arrays);
}

// Breaks a good section one byte at a time and then cuts it at every length. Each time the read
// must be refused.
TEST_F(AtomSectionTest, ADamagedSectionMakesNoAtom)
{
    // The name takes 13 bytes and its terminator.
    const Bytes good = FuzzyValuesNamed("atombin-wreck", {{{0, 0}, {5, 1}}});
    struct Damage {
        const char *what;
        size_t at;
        unsigned char value;
    };
    // The text starts at byte 8, so its terminator is at 21 and the float count at 22. Four counts
    // of 4 bytes lead to the fuzzy value count at 38, the name index at 42 and the point count at
    // 46. Index 1 is out of range with one symbol, and a count of 3 asks for more points than the
    // two present.
    const Damage damages[] = {
        {"symbol count", 0, 2},
        {"text terminator", 4 + 4 + 13, 'x'},
        {"float count", 4 + 4 + 14, 1},
        {"fuzzy value name index", 4 + 4 + 14 + 16 + 4, 1},
        {"point count", 4 + 4 + 14 + 16 + 4 + 4, 3},
    };
    for (const Damage &damage : damages) {
        // Starts from the good bytes each time, so exactly one byte is wrong.
        Bytes bytes = good;
        bytes[damage.at] = damage.value;
        WriteBytes(bytes);
        struct atomTableArrays arrays;
        EXPECT_FALSE(ReadSection(&arrays)) << damage.what;
        // The clean-up lets unused atoms go first, so the check looks for a symbol that the
        // refused read left in use.
        PeriodicCleanup(1, 0);
        EXPECT_FALSE(SymbolExists("atombin-wreck")) << damage.what;
    }
    // Runs from the empty file to one byte short; the full length is left out because that section
    // is valid.
    for (size_t length = 0; length < good.size(); length++) {
        WriteBytes(Bytes(good.begin(), good.begin() + (long)length));
        struct atomTableArrays arrays;
        EXPECT_FALSE(ReadSection(&arrays)) << "cut at " << length;
    }
}

} // namespace
