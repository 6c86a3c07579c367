// insfile_test.cpp: the bytes of binary instance files and the text form
// of save-instances: the empty file, the record layout, value counts, the
// full width of atom indexes, large records and records the fields cannot
// hold, and files that are short or damaged anywhere, which must be refused
// before anything is made.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "language_fixture.h"
#include "thing_kind.h"

using enginetest::LanguageTest;
using enginetest::SymbolExists;
using enginetest::Transcript;

namespace {

using Bytes = std::vector<unsigned char>;

// The facet that lets slot-overrides reach a slot.
const std::string RW = " (create-accessor read-write)";
// Used once to write the good file and again after a clear to load it, so both sides agree on the
// slots. RW has to be defined earlier in the file, since these strings are initialised in order.
const std::string DamagedClass =
    "(defclass D (is-a USER) (role concrete) (slot s" + RW + ") (multislot m" + RW + "))";

// Two strings, each with its ending zero byte: the identification in bytes 0 to 8 and the version
// in bytes 9 to 14. The tests below damage them by these offsets.
const Bytes Header = {0x05, 0x06, 0x07, 'N', 'E', 'L', 'K', 'O', 0x00, 'V', '6', '.', '0', '0', 0x00};

// A file that cannot be opened gives an empty vector, which then fails the caller's comparison.
Bytes ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncating matters because the damage tests write many images of different lengths to one path;
// old bytes past the end of a shorter image would otherwise survive.
void WriteFileBytes(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

// Overwrites four existing bytes, lowest first, and never grows the vector, so the caller must
// keep at + 4 within its size.
void PutUInt32(Bytes &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++) bytes[at + i] = (unsigned char)(value >> (8 * i));
}

// A reader of the file's fields, failing the test on a short read.
struct Fields {
    // A reference, so the vector has to outlive the reader.
    const Bytes &bytes;
    size_t at = 0;

    // Puts the number together from its lowest byte up. The bytes F9 FF FF FF give 0xFFFFFFF9,
    // which a caller casts to int32_t to get -7. A short read returns 0 and leaves the position
    // where it was.
    uint64_t Number(int width)
    {
        EXPECT_LE(at + width, bytes.size());
        if (at + width > bytes.size()) return 0;
        uint64_t value = 0;
        for (int i = 0; i < width; i++) value |= (uint64_t)bytes[at + i] << (8 * i);
        at += width;
        return value;
    }
    uint32_t U32() { return (uint32_t)Number(4); }
    uint16_t U16() { return (uint16_t)Number(2); }
    // The eight bytes are the bit pattern of the double, so they are copied over and not converted
    // as a number.
    double Double()
    {
        uint64_t bits = Number(8);
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
};

// A binary instance file taken apart: the atom tables and where the
// instance part starts.
struct InstanceFile {
    // A record names an atom by its position in one of these tables, so the order of the file must
    // be kept.
    std::vector<std::string> symbols;
    std::vector<double> floats;
    std::vector<int32_t> integers;
    // The writer's own sum, which is not the size of the records on disk: an instance without
    // slots counts 22 here but takes only 10 bytes there.
    uint32_t byteTotal = 0;
    int32_t instanceCount = 0;
    size_t recordsAt = 0;
};

// Reads the sections in the order they are stored, since each one starts where the one before it
// ends. A wrong count in one table therefore shifts everything read after it.
InstanceFile Parse(const Bytes &bytes)
{
    InstanceFile file;
    EXPECT_TRUE(bytes.size() >= Header.size() && std::equal(Header.begin(), Header.end(), bytes.begin()));
    Fields fields{bytes, Header.size()};
    uint32_t count = fields.U32();
    uint32_t total = fields.U32();
    size_t end = fields.at + total;
    // Symbols are stored back to back with a zero byte after each, so the walk goes by the byte
    // total and the count is checked afterwards. The second condition stops it when the total runs
    // past the file.
    while (fields.at < end && fields.at < bytes.size()) {
        std::string text(reinterpret_cast<const char *>(&bytes[fields.at]));
        fields.at += text.size() + 1;
        file.symbols.push_back(text);
    }
    EXPECT_EQ(file.symbols.size(), count);
    count = fields.U32();
    for (uint32_t i = 0; i < count; i++) file.floats.push_back(fields.Double());
    count = fields.U32();
    for (uint32_t i = 0; i < count; i++) file.integers.push_back((int32_t)fields.U32());
    // Bit maps have a count and a byte total like the symbols; both are expected to be zero, so
    // there is no data to skip.
    EXPECT_EQ(fields.U32(), 0u); // bit maps
    EXPECT_EQ(fields.U32(), 0u);
    EXPECT_EQ(fields.U32(), 0u); // fuzzy values
    file.byteTotal = fields.U32();
    file.instanceCount = (int32_t)fields.U32();
    file.recordsAt = fields.at;
    return file;
}

class BinaryInstanceFileTest : public LanguageTest {
  protected:
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and
    // not a literal.
    void SetUp() override
    {
        LanguageTest::SetUp();
        char pattern[] = "/tmp/insfiletestXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        Transcript("(clear)");
    }
    // The files go first because rmdir only removes an empty directory. Paths listed twice or
    // never written just make remove fail, which is ignored.
    void TearDown() override
    {
        for (const std::string &name : created_) std::remove(name.c_str());
        rmdir(directory_.c_str());
    }
    // Registers the path for removal whether or not a file is ever written there.
    std::string Path(const std::string &name)
    {
        std::string path = directory_ + "/" + name;
        created_.push_back(path);
        return path;
    }
    std::string Run(const std::string &command) { return Transcript(command); }
    // The extra arguments follow the quoted path directly, so they must begin with a space, as in
    // " local BARE P".
    std::string Save(const std::string &path, const std::string &rest = "")
    {
        return Run("(bsave-instances \"" + path + "\"" + rest + ")");
    }
    std::string Load(const std::string &path) { return Run("(bload-instances \"" + path + "\")"); }
    // The query covers subclasses of USER, and so the instances of each class defined in these
    // tests.
    std::string InstanceCount() { return Run("(length$ (find-all-instances ((?i USER)) TRUE))"); }

  private:
    std::string directory_;
    std::vector<std::string> created_;
};

TEST_F(BinaryInstanceFileTest, ASaveOfNoInstancesIsTheHeaderAndZeroCounts)
{
    std::string path = Path("empty.bin");
    EXPECT_EQ(Save(path), "0\n");
    Bytes expected = Header;
    // Seven zero words for the atom tables, then the byte total and the instance count: 15 + 28 +
    // 8 = 51 bytes.
    expected.resize(Header.size() + 4 * 7 + 4 + 4, 0);
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_EQ(Load(path), "0\n");
}

TEST_F(BinaryInstanceFileTest, RecordsReferToTheAtomTablesByIndex)
{
    Run("(defclass BARE (is-a USER) (role concrete))");
    Run("(defclass P (is-a USER) (role concrete) (slot a" + RW + ") (multislot one" + RW + ")"
        " (multislot none" + RW + ") (slot i" + RW + ") (multislot mixed" + RW + "))");
    Run("(make-instance bare of BARE)");
    // The slots cover one value, no value and several. The integer -7 appears twice, to show that
    // equal values share one table entry.
    Run("(make-instance p of P (a 1.5) (one word) (none) (i -7) (mixed \"s\" [bare] 2.5 -7))");
    std::string path = Path("records.bin");
    EXPECT_EQ(Save(path, " local BARE P"), "2\n");

    Bytes bytes = ReadFileBytes(path);
    InstanceFile file = Parse(bytes);
    // An index outside the table gives "?", so a bad record fails the comparison instead of
    // reading past the vector.
    auto symbol = [&](uint32_t index) { return index < file.symbols.size() ? file.symbols[index] : "?"; };
    EXPECT_EQ(file.instanceCount, 2);
    // 22 + 6 x slots + 6 x values per instance.
    EXPECT_EQ(file.byteTotal, 22u + (22u + 6 * 5 + 6 * 7));
    // The floats are 1.5 and 2.5, and the two uses of -7 make a single integer entry.
    EXPECT_EQ(file.floats.size(), 2u);
    EXPECT_EQ(file.integers, std::vector<int32_t>{-7});

    Fields fields{bytes, file.recordsAt};
    // A class without slots: name, class and a slot count of 0, no total.
    EXPECT_EQ(symbol(fields.U32()), "bare");
    EXPECT_EQ(symbol(fields.U32()), "BARE");
    EXPECT_EQ(fields.U16(), 0);

    EXPECT_EQ(symbol(fields.U32()), "p");
    EXPECT_EQ(symbol(fields.U32()), "P");
    EXPECT_EQ(fields.U16(), 5);
    const std::vector<std::pair<std::string, uint16_t>> slots = {
        {"a", 1}, {"one", 1}, {"none", 0}, {"i", 1}, {"mixed", 4}};
    // Six bytes per slot, the name index and then the value count. The empty slot keeps its record
    // with a count of 0.
    for (const auto &[name, count] : slots) {
        EXPECT_EQ(symbol(fields.U32()), name);
        EXPECT_EQ(fields.U16(), count) << name;
    }
    // The sum of the slot counts above, 1 + 1 + 0 + 1 + 4. It stands between the slot records and
    // the values.
    EXPECT_EQ(fields.U32(), 7u);
    struct Value {
        uint16_t type;
        std::string text;
    };
    // Six bytes per value, the type and then the index. The type picks the table, with instance
    // names looked up among the symbols like words and strings.
    auto value = [&]() {
        uint16_t type = fields.U16();
        uint32_t index = fields.U32();
        if (type == FLOAT) return Value{type, std::to_string(file.floats.at(index))};
        if (type == INTEGER) return Value{type, std::to_string(file.integers.at(index))};
        return Value{type, symbol(index)};
    };
    // The values of the slots follow one another with no mark between them, so only the slot
    // counts tell where one slot ends. The empty slot adds nothing here.
    const std::vector<std::pair<uint16_t, std::string>> values = {
        {FLOAT, std::to_string(1.5)}, {SYMBOL, "word"},         {INTEGER, "-7"}, {STRING, "s"},
        {INSTANCE_NAME, "bare"},      {FLOAT, std::to_string(2.5)}, {INTEGER, "-7"}};
    for (const auto &[type, text] : values) {
        Value read = value();
        EXPECT_EQ(read.type, type) << text;
        EXPECT_EQ(read.text, text);
    }
    // The last value must end exactly at the end of the file.
    EXPECT_EQ(fields.at, bytes.size());

    // The instances are deleted first, so that what is printed afterwards can only come from the
    // file.
    Run("(unmake-instance *)");
    EXPECT_EQ(Load(path), "2\n");
    EXPECT_EQ(Run("(send [p] print)"),
              "[p] of P\n(a 1.5)\n(one word)\n(none)\n(i -7)\n(mixed \"s\" [bare] 2.5 -7)\n");
}

// Saves three kinds of address and checks what each turns into: an instance address becomes the
// instance's name, a fact address the dummy fact, and an external address a null pointer.
TEST_F(BinaryInstanceFileTest, AddressesComeBackAsNamesDummyFactsAndNullAddresses)
{
    Run("(defclass R (is-a USER) (role concrete) (slot other" + RW + ") (slot fact" + RW + ") (slot external))");
    Run("(make-instance target of R)");
    Run("(make-instance r of R (other (instance-address target)) (fact (assert (here))))");
    INSTANCE_REC *r = LookupInstanceNamed(InternSymbol("r"));
    ASSERT_NE(r, nullptr);
    // Static, so the address stored in the slot stays valid after the test body returns.
    static int host;
    DATA_OBJECT external{};
    external.type = EXTERNAL_ADDRESS;
    external.value = &host;
    // This slot was defined without the accessor facet, so the value is assigned directly and not
    // through a slot override.
    ASSERT_EQ(AssignSlotValue(r, "external", &external), 1);

    std::string path = Path("addresses.bin");
    EXPECT_EQ(Save(path), "2\n");
    Run("(unmake-instance *)");
    EXPECT_EQ(Load(path), "2\n");
    // The old record went with the unmake, so the pointer has to be looked up again after the
    // load.
    r = LookupInstanceNamed(InternSymbol("r"));
    ASSERT_NE(r, nullptr);
    INSTANCE_SLOT_VALUE *other = InstanceSlotNamed(r, InternSymbol("other"));
    INSTANCE_SLOT_VALUE *fact = InstanceSlotNamed(r, InternSymbol("fact"));
    INSTANCE_SLOT_VALUE *address = InstanceSlotNamed(r, InternSymbol("external"));
    EXPECT_EQ(other->type, INSTANCE_NAME);
    EXPECT_EQ(other->value, InternSymbol("target"));
    EXPECT_EQ(fact->type, FACT_ADDRESS);
    EXPECT_EQ(fact->value, &DummyFact);
    EXPECT_EQ(address->type, EXTERNAL_ADDRESS);
    EXPECT_EQ(address->value, nullptr);
}

TEST_F(BinaryInstanceFileTest, IndexesHaveTheFullWidthOfTheirFields)
{
    Run("(defclass N (is-a USER) (role concrete) (slot v" + RW + "))");
    // The values 1000 to 20,000,000 are all different, so the integer table has 20,000 entries. An
    // index that lost its upper bits would fetch another instance's value.
    Run("(loop-for-count (?i 1 20000) do (make-instance (sym-cat n ?i) of N (v (* ?i 1000))))");
    std::string path = Path("many.bin");
    EXPECT_EQ(Save(path), "20000\n");
    Run("(unmake-instance *)");
    EXPECT_EQ(Load(path), "20000\n");
    EXPECT_EQ(InstanceCount(), "20000\n");
    for (const char *check : {"n1", "n16384", "n16385", "n20000"}) {
        // Skips the letter n and computes the value from the number: n16384 must hold 16384000.
        std::string expected = std::to_string(std::stol(check + 1) * 1000) + "\n";
        EXPECT_EQ(Run(std::string("(send [") + check + "] get-v)"), expected) << check;
    }
}

TEST_F(BinaryInstanceFileTest, ALargeRecordRoundTrips)
{
    // More than 10240 bytes of value records in one instance.
    Run("(defclass L (is-a USER) (role concrete) (multislot m" + RW + "))");
    Run("(deffunction fields (?n) (bind ?r (create$)) "
        "(loop-for-count (?i 1 ?n) do (bind ?r (create$ ?r ?i))) ?r)");
    // 2,500 values of six bytes each make 15,000 bytes of value records.
    Run("(make-instance big of L (m (fields 2500)))");
    std::string path = Path("large.bin");
    EXPECT_EQ(Save(path), "1\n");
    Run("(unmake-instance *)");
    EXPECT_EQ(Load(path), "1\n");
    // The length and both end values together show a lost, shifted or cut-off part of the record.
    EXPECT_EQ(Run("(length$ (send [big] get-m))"), "2500\n");
    EXPECT_EQ(Run("(nth$ 1 (send [big] get-m))"), "1\n");
    EXPECT_EQ(Run("(nth$ 2500 (send [big] get-m))"), "2500\n");
}

TEST_F(BinaryInstanceFileTest, AnInstanceTheRecordFieldsCannotHoldIsRefusedBeforeTheFileIsWritten)
{
    // A value count travels in 16 bits: 65,536 fields do not fit.
    Run("(defclass W (is-a USER) (role concrete) (multislot m))");
    Run("(make-instance wide of W)");
    INSTANCE_REC *wide = LookupInstanceNamed(InternSymbol("wide"));
    ASSERT_NE(wide, nullptr);
    // The value is built by hand as a multifield of 65,536 integers. Stored in 16 bits, that count
    // would wrap round to 0.
    DATA_OBJECT fields{};
    struct multifieldBlock *block = NewEphemeralMultifield(65536);
    for (int32_t i = 0; i < 65536; i++) {
        block->fields[i].type = INTEGER;
        block->fields[i].value = InternInteger(i);
    }
    fields.type = MULTIFIELD;
    fields.value = block;
    // Both bounds are inclusive, so 0 to 65535 covers all 65,536 fields.
    fields.begin = 0;
    fields.end = 65535;
    ASSERT_EQ(AssignSlotValue(wide, "m", &fields), 1);
    std::string path = Path("wide.bin");
    EXPECT_EQ(Save(path), "[INSFILE5] Function bsave-instances unable to save instance [wide] of class W\n0\n");
    // Opening for reading fails only if the file was never created, so the instance has to be
    // checked before the output file is opened.
    EXPECT_FALSE(std::ifstream(path).good());
}

// A file of two instances whose atoms appear nowhere else.
class DamagedFileTest : public BinaryInstanceFileTest {
  protected:
    // The order matters: the instances are saved, deleted and cleared away before the class is
    // defined again. After that the symbols of the instances live only in the file, so finding one
    // later shows that a load left it behind.
    void SetUp() override
    {
        BinaryInstanceFileTest::SetUp();
        Run(DamagedClass);
        Run("(make-instance damaged-one of D (s damaged-symbol) (m 1.25 damaged-two))");
        Run("(make-instance damaged-two of D (s 42) (m))");
        good_ = Path("good.bin");
        EXPECT_EQ(Save(good_), "2\n");
        Run("(unmake-instance *)");
        Run("(clear)");
        Run(DamagedClass);
        bytes_ = ReadFileBytes(good_);
        file_ = Parse(bytes_);
    }

    // Loads the bytes and checks that nothing was made.
    void ExpectRefused(const Bytes &bytes, const std::string &what)
    {
        std::string path = Path("damaged.bin");
        WriteFileBytes(path, bytes);
        std::string output = Load(path);
        // The first check reports the output for any missing error, the second asks for the
        // closing message that a refused file gets.
        EXPECT_NE(output.find("[INSFILE"), std::string::npos) << what << ": " << output;
        EXPECT_NE(output.find("[INSFILE1]"), std::string::npos) << what;
        // The load's return value is printed last, so -1 must be the end of the output. The output
        // needs at least three characters, or substr throws.
        EXPECT_EQ(output.substr(output.size() - 3), "-1\n") << what;
        EXPECT_EQ(InstanceCount(), "0\n") << what;
        // Atoms nobody holds stay in the symbol table until a cleanup. It has to run before the
        // lookup, or a symbol that was correctly released would still be found.
        PeriodicCleanup(1, 0);
        EXPECT_FALSE(SymbolExists("damaged-symbol")) << what;
    }

    std::string good_;
    Bytes bytes_;
    InstanceFile file_;
};

// The starting point for the tests below: the unchanged bytes load, so a refusal there comes from
// the damage done.
TEST_F(DamagedFileTest, TheGoodFileLoads)
{
    EXPECT_EQ(Load(good_), "2\n");
    EXPECT_EQ(Run("(send [damaged-one] get-m)"), "(1.25 damaged-two)\n");
}

// Covers each length from an empty file to one that lacks just its last byte. The passes share one
// environment, so an instance made by one cut would also spoil the counts that follow.
TEST_F(DamagedFileTest, EveryTruncationIsRefused)
{
    for (size_t length = 0; length < bytes_.size(); length++)
        ExpectRefused(Bytes(bytes_.begin(), bytes_.begin() + (long)length), "cut at " + std::to_string(length));
}

TEST_F(DamagedFileTest, DamagedFieldsAreRefused)
{
    const size_t records = file_.recordsAt;
    // The byte total and the instance count are the last two words before the records, so they are
    // found by counting back.
    const size_t totalAt = records - 8;
    const size_t countAt = records - 4;
    // The first record: name, class, slot count 2, two slot records, the
    // value total, then its value records.
    const size_t firstSlots = records + 10;
    // Two slot records of six bytes each lie between the slot count and the value total.
    const size_t firstTotal = firstSlots + 12;
    const size_t firstValues = firstTotal + 4;
    // Each symbol's ending zero byte counts too. The sum leads past the symbol table to the float
    // count, at header + 8 + symbolBytes.
    size_t symbolBytes = 0;
    for (const std::string &text : file_.symbols) symbolBytes += text.size() + 1;
    // A wide case replaces a four-byte field, the others a single byte. For the value type that is
    // the low byte of a two-byte field.
    struct Case {
        const char *what;
        size_t at;
        uint32_t value;
        bool wide;
    };
    // Each case breaks one field and leaves the rest valid. The table size as an index is the
    // first one out of range, a byte total of 20 is under the 22 of a single instance, 0xFFFFFFFF
    // as a signed instance count is -1, and a value total of 9 disagrees with slot counts that add
    // up to 3.
    const Case cases[] = {
        {"version", 9, 0x35, false},
        {"symbol count", Header.size(), 1000, true},
        {"symbol total", Header.size() + 4, 0xFFFFFFF0u, true},
        {"float count", Header.size() + 8 + symbolBytes, 0x7FFFFFFF, true},
        {"byte total too small", totalAt, 20, true},
        {"instance count", countAt, 3, true},
        {"negative instance count", countAt, 0xFFFFFFFFu, true},
        {"name index", records, (uint32_t)file_.symbols.size(), true},
        {"class index", records + 4, 0xFFFFFFFFu, true},
        {"slot name index", firstSlots, 5000, true},
        {"value total", firstTotal, 9, true},
        {"value type", firstValues, 99, false},
        {"value index", firstValues + 2, (uint32_t)file_.symbols.size(), true},
    };
    for (const Case &c : cases) {
        // Starts from the good bytes each time, so damage does not add up from case to case.
        Bytes damaged = bytes_;
        if (c.wide) PutUInt32(damaged, c.at, c.value);
        else damaged[c.at] = (unsigned char)c.value;
        ExpectRefused(damaged, c.what);
    }
}

TEST_F(DamagedFileTest, AValueTheFileCannotCarryStopsTheLoadAtItsInstance)
{
    // The second record's one value, s = 42, as the writer writes a value
    // it cannot carry: its type and no atom.
    const size_t second = file_.recordsAt + 10 + 12 + 4 + 6 * 3;
    Bytes bytes = bytes_;
    // The second record starts with ten bytes of name, class and slot count, two slot records and
    // the value total, so its value is at 10 + 12 + 4 = 26, with the index two bytes further on.
    bytes[second + 26] = FUZZY_VALUE;
    PutUInt32(bytes, second + 28, 0xFFFFFFFFu);
    std::string path = Path("uncarried.bin");
    WriteFileBytes(path, bytes);
    EXPECT_EQ(Load(path), "[INSFILE4] Function bload-instances unable to load instance [damaged-two] of class D\n"
                          "[INSFILE1] Function bload-instances could not completely process file " + path + ".\n"
                          "1\n");
    // Unlike a damaged file, which gives -1 and no instances, this one keeps what was loaded
    // before the bad value, and the load returns that count.
    EXPECT_EQ(Run("(instance-existp [damaged-one])"), "TRUE\n");
    EXPECT_EQ(InstanceCount(), "1\n");
}

TEST_F(DamagedFileTest, HeadersOfOtherFilesAreNamed)
{
    std::string path = Path("other.bin");
    Bytes other = bytes_;
    // A byte of the identification, so the file is not taken for an instance file at all.
    other[3] = 'X';
    WriteFileBytes(path, other);
    EXPECT_EQ(Load(path), "[INSFILE2] " + path + " file is not a binary instances file.\n[INSFILE1] Function "
                              "bload-instances could not completely process file " + path + ".\n-1\n");
    other = bytes_;
    // The identification stays intact and the version now reads V6.10, which must give the message
    // about compatibility instead.
    other[12] = '1';
    WriteFileBytes(path, other);
    EXPECT_EQ(Load(path), "[INSFILE3] " + path +
                              " file is not a compatible binary instances file.\n[INSFILE1] Function "
                              "bload-instances could not completely process file " + path + ".\n-1\n");
}

using TextInstanceFileTest = BinaryInstanceFileTest;

TEST_F(TextInstanceFileTest, SaveInstancesWritesTheFormsByteForByte)
{
    Run("(defclass T (is-a USER) (role concrete) (slot a" + RW + ") (multislot b" + RW + ") (multislot e)"
        " (slot s" + RW + "))");
    // After C++ unescaping, the slot s gets the text say "hi" followed by one backslash. Saving
    // must put the escapes back, so that the form can be read again.
    Run("(make-instance x of T (a 1) (b p \"q r\") (s \"say \\\"hi\\\" \\\\\"))");
    // The address of x must be written as the name [x]. The slots e and s are left out, to show
    // what unset slots look like: an empty multislot is written as (e) and a single slot as nil.
    Run("(make-instance y of T (a (instance-address x)) (b 2.5))");
    std::string path = Path("forms.ins");
    EXPECT_EQ(Run("(save-instances \"" + path + "\")"), "2\n");
    Bytes bytes = ReadFileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "([x] of T\n   (a 1)\n   (b p \"q r\")\n   (e)\n   (s \"say \\\"hi\\\" \\\\\"))\n\n"
              "([y] of T\n   (a [x])\n   (b 2.5)\n   (e)\n   (s nil))\n\n");
}

} // namespace
