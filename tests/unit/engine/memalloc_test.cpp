// Memory manager: pool counters, the pooled range and its smallest block,
// release with limits, zeroed blocks, resizing and heap exhaustion.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"

using enginetest::ExitCodes;
using enginetest::TextOf;

namespace {

// Exercises the memory manager through its two global counters, bytes in use and requests, and
// through the idle blocks it keeps for each size. SetUp empties those pools, so a test can state
// exact idle totals, while the counters are compared with values read at its start because the
// engine already holds memory. Some tests swap in a heap that refuses requests or another
// out-of-memory handler. Both are global, and TearDown takes them out even when an ASSERT ends a
// test early.
class MemoryPools : public enginetest::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ReleasePooledMemory(-1, 0); // start from empty free lists
    }
    void TearDown() override
    {
        InstallSystemHeap(nullptr, nullptr);
        InstallOutOfMemoryHandler(StandardMemoryExhaustedHandler);
    }
};

// The idle blocks of a size: those in its stack and those on its list.
size_t ListLength(size_t size)
{
    size_t length = PoolStacks[size].count;
    for (struct poolBlock *block = PoolTable[size]; block != nullptr; block = block->next)
        length++;
    return length;
}

// A heap that refuses the next FailuresLeft requests (all, when negative).
int FailuresLeft = 0;
// With FailuresLeft at 2, two requests get null and the third reaches malloc. A negative count is
// never lowered, so every request fails.
void *FailingAllocate(size_t size)
{
    if (FailuresLeft == 0) return std::malloc(size);
    if (FailuresLeft > 0) FailuresLeft--;
    return nullptr;
}

int HandlerCalls = 0;
// The 1 tells the allocator to stop trying and return null to its caller.
int GiveUp(size_t)
{
    HandlerCalls++;
    return 1;
}

} // namespace

TEST_F(MemoryPools, ReturningAPooledBlockKeepsItCountedUntilReleased)
{
    int64_t bytes = MemoryBytesInUse(), requests = MemoryRequestCount();
    void *block = GetPoolBlock(173);
    EXPECT_EQ(MemoryBytesInUse(), bytes + 173);
    EXPECT_EQ(MemoryRequestCount(), requests + 1);

    ReturnPoolBlock(block, 173);
    // An idle block has not gone back to the heap, so both counters still include it.
    EXPECT_EQ(MemoryBytesInUse(), bytes + 173);
    EXPECT_EQ(MemoryRequestCount(), requests + 1);
    EXPECT_EQ(PooledFreeBytes(), 173);

    // The next request of that size reuses the block without the heap.
    EXPECT_EQ(GetPoolBlock(173), block);
    EXPECT_EQ(MemoryRequestCount(), requests + 1);
    ReturnPoolBlock(block, 173);
    // The second request reuses the block the first one returned, so a single 40-byte block is
    // idle and the release below reports 213 bytes.
    ReturnPoolBlock(GetPoolBlock(40), 40);
    ReturnPoolBlock(GetPoolBlock(40), 40);

    // Release gives back exactly what was idle and reports that byte count.
    EXPECT_EQ(ReleasePooledMemory(-1, 0), 173 + 40);
    EXPECT_EQ(MemoryBytesInUse(), bytes);
    EXPECT_EQ(MemoryRequestCount(), requests);
    EXPECT_EQ(PooledFreeBytes(), 0);
}

TEST_F(MemoryPools, RequestsBelowOneLinkComeFromTheSmallestList)
{
    int64_t bytes = MemoryBytesInUse();
    // An idle block has to hold the link to the next one, so requests for 1, 2 and 3 bytes are
    // rounded up and counted at the link size.
    void *blocks[] = {GetPoolBlock(1), GetPoolBlock(2), GetPoolBlock(3),
                      GetPoolBlock(POOL_LINK_SIZE)};
    EXPECT_EQ(MemoryBytesInUse(), bytes + 4 * (int64_t)POOL_LINK_SIZE);
    // The last block goes back as 4 bytes whatever the link size is; a size rounded the same way
    // finds the same pool.
    for (int i = 0; i < 4; i++)
        ReturnPoolBlock(blocks[i], (size_t)i + 1);
    // A request for 0 bytes also gets a real block. It takes one of the four idle ones and puts it
    // back, so the count stays at four.
    ReturnPoolBlock(GetPoolBlock(0), 1);

    EXPECT_EQ(ListLength(POOL_LINK_SIZE), 4u);
    for (size_t size = 0; size < POOL_LINK_SIZE; size++)
        EXPECT_EQ(ListLength(size), 0u);
    EXPECT_EQ(PooledFreeBytes(), 4 * (int64_t)POOL_LINK_SIZE);
}

TEST_F(MemoryPools, TwoHundredNinetyNineBytesArePooledThreeHundredGoToTheHeap)
{
    int64_t bytes = MemoryBytesInUse();
    ReturnPoolBlock(GetPoolBlock(299), 299);
    EXPECT_EQ(ListLength(299), 1u);
    EXPECT_EQ(MemoryBytesInUse(), bytes + 299);

    // From 300 bytes up a returned block goes straight to the heap, so its bytes leave the counter
    // at once.
    void *large = GetPoolBlock(300);
    EXPECT_EQ(MemoryBytesInUse(), bytes + 299 + 300);
    ReturnPoolBlock(large, 300);
    EXPECT_EQ(MemoryBytesInUse(), bytes + 299);

    void *huge = GetPoolBlockLong(70000);
    EXPECT_EQ(MemoryBytesInUse(), bytes + 299 + 70000);
    ReturnPoolBlockLong(huge, 70000);
    ReturnPoolBlockLong(GetPoolBlockLong(120), 120); // small long blocks are pooled
    EXPECT_EQ(PooledFreeBytes(), 299 + 120);
}

TEST_F(MemoryPools, ReleaseStopsAfterTheWholeListThatPassesTheLimit)
{
    const size_t sizes[] = {200, 200, 100, 50, 50, 50};
    void *blocks[6];
    for (int i = 0; i < 6; i++)
        blocks[i] = GetPoolBlock(sizes[i]);
    for (int i = 0; i < 6; i++)
        ReturnPoolBlock(blocks[i], sizes[i]);
    ASSERT_EQ(PooledFreeBytes(), 2 * 200 + 100 + 3 * 50);

    // The two 200-byte blocks make 400, which passes the limit of 250, so the smaller sizes keep
    // their 250 bytes. The second argument turns the messages on.
    EXPECT_EQ(ReleasePooledMemory(250, 1), 400); // largest list first, whole lists
    EXPECT_EQ(PooledFreeBytes(), 100 + 3 * 50);
    EXPECT_EQ(TextOf("wdialog"), "\n*** DEALLOCATING MEMORY ***\n*** MEMORY  DEALLOCATED ***\n");

    enginetest::Writes().clear();
    EXPECT_EQ(ReleasePooledMemory(0, 0), 250); // a limit of 0 releases everything
    EXPECT_EQ(PooledFreeBytes(), 0);
    EXPECT_EQ(TextOf("wdialog"), "");
}

TEST_F(MemoryPools, ZeroedBlocksAreZeroHoweverTheyWereObtained)
{
    for (size_t size : {size_t{5}, size_t{64}, size_t{299}, size_t{400}}) {
        void *dirty = GetPoolBlock(size);
        // Dirties the whole block at its rounded size, not just the bytes asked for.
        std::memset(dirty, 0xAB, PoolRecordSize(size));
        ReturnPoolBlock(dirty, size);
        unsigned char *block = (unsigned char *)GetZeroedPoolBlock(size);
        // Only a pooled size is sure to get the same block back; 400 bytes come from the heap,
        // where the address may differ.
        if (size < POOLED_SIZE_LIMIT) {
            EXPECT_EQ((void *)block, dirty) << size;
        }
        std::vector<unsigned char> zeros(size, 0);
        EXPECT_EQ(std::memcmp(block, zeros.data(), size), 0) << size;
        ReturnPoolBlock(block, size);
    }
}

TEST_F(MemoryPools, ResizingCopiesTheSmallerSizeAndReturnsTheOldBlock)
{
    // A null block of size 0 makes this a plain allocation with nothing to return.
    char *fresh = (char *)ResizePoolBlock(nullptr, 0, 20);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(PooledFreeBytes(), 0);
    // The text has 19 characters, so 20 bytes take its terminator along.
    std::memcpy(fresh, "nineteen characters", 20);

    char *larger = (char *)ResizePoolBlock(fresh, 20, 600);
    EXPECT_STREQ(larger, "nineteen characters");
    EXPECT_EQ(PooledFreeBytes(), 20); // the old block went back to its list

    char *smaller = (char *)ResizePoolBlock(larger, 600, 8);
    // Eight bytes hold the word without a terminator, so it is compared as bytes and not as a
    // string.
    EXPECT_EQ(std::memcmp(smaller, "nineteen", 8), 0);

    // A new size of 0 returns the block to its pool and gives null.
    EXPECT_EQ(ResizePoolBlock(smaller, 8, 0), nullptr);
    EXPECT_EQ(ListLength(8), 1u);
}

TEST_F(MemoryPools, ReturningABlockWithSizeZeroIsAnInternalError)
{
    void *block = GetPoolBlock(16);
    ReturnPoolBlock(block, 0);
    ReturnPoolBlockLong(block, 0);
    EXPECT_NE(TextOf("werror").find("ID = MEMORY1\n"), std::string::npos);
    // Each of the two calls asks for exit code 3, and the test goes on because exits are only
    // recorded.
    EXPECT_EQ(ExitCodes(), (std::vector<int>{3, 3}));
    EXPECT_EQ(PooledFreeBytes(), 0); // nothing was filed
    // The refused calls left the block with the caller, who now returns it under its true size.
    ReturnPoolBlock(block, 16);
}

TEST_F(MemoryPools, AFailedRequestFirstReleasesIdleBlocksQuietly)
{
    void *idle[30];
    // All thirty are taken before the first is returned; otherwise one block would be handed out
    // again and again.
    for (void *&block : idle)
        block = GetPoolBlock(250);
    for (void *block : idle)
        ReturnPoolBlock(block, 250);
    ReturnPoolBlock(GetPoolBlock(16), 16);
    ASSERT_EQ(PooledFreeBytes(), 30 * 250 + 16);

    InstallSystemHeap(FailingAllocate, nullptr);
    // The first try fails, the limited release runs and the second try succeeds.
    FailuresLeft = 1;
    void *block = AllocateRawMemory(1000);
    EXPECT_NE(block, nullptr);
    // The limit was 5000 bytes: the 250-byte list (7500 bytes) went whole.
    EXPECT_EQ(PooledFreeBytes(), 16);
    EXPECT_EQ(TextOf("wdialog"), "");
    FreeRawMemory(block, 1000);

    // When that is not enough, everything goes, with the messages.
    FailuresLeft = 2;
    block = AllocateRawMemory(1000);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(PooledFreeBytes(), 0);
    EXPECT_EQ(TextOf("wdialog"), "\n*** DEALLOCATING MEMORY ***\n*** MEMORY  DEALLOCATED ***\n");
    FreeRawMemory(block, 1000);
}

TEST_F(MemoryPools, AnExhaustedHeapEndsInTheOutOfMemoryHandler)
{
    int64_t bytes = MemoryBytesInUse(), requests = MemoryRequestCount();
    InstallSystemHeap(FailingAllocate, nullptr);
    FailuresLeft = -1;

    OUT_OF_MEMORY_HANDLER previous = InstallOutOfMemoryHandler(GiveUp);
    EXPECT_EQ(previous, StandardMemoryExhaustedHandler);
    HandlerCalls = 0;
    EXPECT_EQ(GetPoolBlockLong(100000), nullptr);
    EXPECT_EQ(HandlerCalls, 1);
    EXPECT_TRUE(ExitCodes().empty());

    // The standard handler reports and ends the engine with code 1.
    InstallOutOfMemoryHandler(StandardMemoryExhaustedHandler);
    EXPECT_EQ(AllocateRawMemory(64), nullptr); // the recorded exit returns
    EXPECT_EQ(TextOf("werror"), "\n[MEMORY1] Out of memory.\n");
    EXPECT_EQ(ExitCodes(), std::vector<int>{1});
    // Failed requests must leave both counters as they were.
    EXPECT_EQ(MemoryBytesInUse(), bytes);
    EXPECT_EQ(MemoryRequestCount(), requests);
    FailuresLeft = 0;
}

TEST_F(MemoryPools, TheRecordFastPathSharesTheFreeLists)
{
    struct pair {
        void *first;
        void *second;
    };
    struct pair *record = NewPoolRecord(pair);
    FreePoolRecord(pair, record);
    EXPECT_EQ(PooledFreeBytes(), (int64_t)sizeof(struct pair));
    // The record forms and the sized calls must file under the same size, so a block put back by
    // one is found by the other, in both directions.
    EXPECT_EQ(GetPoolBlock(sizeof(struct pair)), (void *)record);
    ReturnPoolBlock(record, sizeof(struct pair));
    EXPECT_EQ(NewPoolRecord(pair), record);
    FreePoolRecord(pair, record);
}

TEST_F(MemoryPools, APoolFoundOnceTakesBlocksAsReturningThemWould)
{
    void *first = GetPoolBlock(40);
    void *second = GetPoolBlock(40);
    struct poolStack *pool = PoolOf(40);
    PushPoolRecord(pool, first);
    PushPoolRecord(pool, second);
    EXPECT_EQ(ListLength(40), 2u);
    // The block pushed last is taken first.
    EXPECT_EQ(GetPoolBlock(40), second);
    EXPECT_EQ(GetPoolBlock(40), first);
    // Below one link a size shares the smallest pool.
    EXPECT_EQ(PoolOf(3), &PoolStacks[POOL_LINK_SIZE]);
    ReturnPoolBlock(first, 40);
    ReturnPoolBlock(second, 40);
}

// More idle blocks than a stack holds: the rest wait on the list, and
// takes, sums and release see both alike.
TEST_F(MemoryPools, BlocksPastTheStackWaitOnTheListAndCountAlike)
{
    // The stack holds 65536 blocks, so three of the 65539 overflow to the list.
    constexpr size_t SIZE = 24, COUNT = (1u << 16) + 3;
    int64_t bytes = MemoryBytesInUse(), requests = MemoryRequestCount();
    std::vector<void *> blocks(COUNT);
    for (void *&block : blocks) block = GetPoolBlock(SIZE);
    for (void *block : blocks) ReturnPoolBlock(block, SIZE);
    EXPECT_NE(PoolTable[SIZE], nullptr);
    EXPECT_EQ(ListLength(SIZE), COUNT);
    EXPECT_EQ(PooledFreeBytes(), (int64_t)(SIZE * COUNT));
    EXPECT_EQ(MemoryBytesInUse(), bytes + (int64_t)(SIZE * COUNT));

    // The stack's newest block goes first; once the stack is empty the list
    // gives the rest, so every block comes back exactly once.
    std::vector<void *> taken(COUNT);
    for (void *&block : taken) block = GetPoolBlock(SIZE);
    // The last block that fitted on the stack comes back first, ahead of the three returned after
    // it.
    EXPECT_EQ(taken[0], blocks[(1u << 16) - 1]);
    EXPECT_EQ(ListLength(SIZE), 0u);
    // Taking them all again made no new heap request.
    EXPECT_EQ(MemoryRequestCount(), requests + (int64_t)COUNT);
    // Sorted copies compare equal only if no block was lost or handed out twice, whatever the
    // order they came in.
    std::vector<void *> sortedTaken = taken, sortedBlocks = blocks;
    std::sort(sortedTaken.begin(), sortedTaken.end());
    std::sort(sortedBlocks.begin(), sortedBlocks.end());
    EXPECT_EQ(sortedTaken, sortedBlocks);

    for (void *block : taken) ReturnPoolBlock(block, SIZE);
    EXPECT_EQ(ReleasePooledMemory(-1, 0), (int64_t)(SIZE * COUNT));
    EXPECT_EQ(MemoryBytesInUse(), bytes);
    EXPECT_EQ(MemoryRequestCount(), requests);
    EXPECT_EQ(ListLength(SIZE), 0u);
    EXPECT_EQ(PoolTable[SIZE], nullptr);
}

TEST_F(MemoryPools, ConservationSwitchReturnsItsPreviousValue)
{
    EXPECT_EQ(GetMemoryConservation(), 0);
    EXPECT_EQ(SetMemoryConservation(1), 0);
    EXPECT_EQ(GetMemoryConservation(), 1);
    // Returns the 1 set above and leaves the switch off for later tests.
    EXPECT_EQ(SetMemoryConservation(0), 1);
}
