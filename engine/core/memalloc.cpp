// memalloc.cpp: the memory manager: exact-size free lists over a counted
// system heap, pool release and the out-of-memory handler.
#include "memalloc.h"

#include <cstdlib>
#include <cstring>

#include "prntutil.h"
#include "router.h"

// Hands out memory by exact size, reusing idle blocks kept in a stack for each size, with a linked
// list beside it for what the stack does not take. Sizes from POOLED_SIZE_LIMIT up bypass the
// pools and use the counted heap directly. When the heap refuses a request, idle blocks are given
// back and the request is tried again before the handler is asked. The caller must return each
// block with the size it asked for, and CreatePoolTable must run before the pools are used.
struct poolBlock **PoolTable = nullptr;
struct poolStack PoolStacks[POOLED_SIZE_LIMIT] = {};

namespace {

int64_t BytesInUse = 0;
int64_t RequestCount = 0;
int ConserveMemory = 0;
OUT_OF_MEMORY_HANDLER OutOfMemoryHandler = StandardMemoryExhaustedHandler;
POOL_RELEASE_HOOK PoolReleaseHook = nullptr;

void *StandardHeapAllocate(size_t size) { return std::malloc(size); }
void StandardHeapRelease(void *block) { std::free(block); }

SYSTEM_HEAP_ALLOCATE HeapAllocate = StandardHeapAllocate;
SYSTEM_HEAP_RELEASE HeapRelease = StandardHeapRelease;

// The heap-exhaustion sequence shared by both allocation widths.
void *AllocateCounted(size_t size)
{
    void *block = HeapAllocate(size);
    if (block == nullptr) {
        // The first attempt frees a modest amount: five times the request, but at least 4096
        // bytes. A request for 100 bytes aims at 4096, one for 2000 at 10000.
        int64_t limit = (int64_t)size * 5;
        if (limit < 4096) limit = 4096;
        ReleasePooledMemory(limit, 0);
        block = HeapAllocate(size);
    }
    if (block == nullptr) {
        // A limit of -1 never stops the release, so this second attempt empties the pools of every
        // size.
        ReleasePooledMemory(-1, 1);
        block = HeapAllocate(size);
    }
    while (block == nullptr) {
        // A nonzero answer gives up and the caller gets null. Zero means try again, so a handler
        // that returns 0 without freeing anything keeps this loop running.
        if (OutOfMemoryHandler(size)) return nullptr;
        block = HeapAllocate(size);
    }
    BytesInUse += (int64_t)size;
    RequestCount++;
    return block;
}

void FreeCounted(void *block, size_t size)
{
    HeapRelease(block);
    BytesInUse -= (int64_t)size;
    RequestCount--;
}

// A stack starts with room for this many blocks, doubles when full, and
// stops growing at the limit: past it blocks go on the free list, so that
// a burst of returns costs the stack no more than a pointer per block.
constexpr uint32_t FIRST_STACK_CAPACITY = 64;
// Reached from 64 after ten doublings, at 65536 blocks.
constexpr uint32_t STACK_CAPACITY_LIMIT = 1u << 16;

// Gives every idle block of a size back to the heap; the total of their sizes.
int64_t ReleasePool(size_t size)
{
    int64_t released = 0;
    struct poolStack &stack = PoolStacks[size];
    for (uint32_t i = 0; i < stack.count; i++) {
        FreeRawMemory(stack.slots[i], size);
        released += (int64_t)size;
    }
    // The array came from realloc and was never counted, so it goes back through free;
    // FreeRawMemory would take it off the counters.
    std::free(stack.slots);
    stack = poolStack{};
    struct poolBlock *block = PoolTable[size];
    PoolTable[size] = nullptr;
    while (block != nullptr) {
        // The link lies inside the block itself, so it must be read before the block is freed.
        struct poolBlock *next = block->next;
        FreeRawMemory(block, size);
        released += (int64_t)size;
        block = next;
    }
    return released;
}

// A returned block must carry the size it was allocated with.
bool ReturnedSizeIsValid(size_t size)
{
    // Zero cannot be the size of a block, so it is treated as an internal error. The false result
    // keeps the caller from filing the block should TerminateEngine return.
    if (size != 0) return true;
    ReportInternalError("MEMORY", 1);
    TerminateEngine(3);
    return false;
}

} // namespace

void CreatePoolTable(void)
{
    // calloc makes every list start empty. The table itself is left out of the byte and request
    // counts.
    PoolTable = (struct poolBlock **)std::calloc(POOLED_SIZE_LIMIT, sizeof(struct poolBlock *));
    if (PoolTable == nullptr) {
        WriteErrorHeader("MEMORY", 1, 1);
        WriteToLogicalName(LN_WERROR, "Out of memory.\n");
        TerminateEngine(1);
    }
}

void *AllocateRawMemory(size_t size) { return AllocateCounted(size); }
void FreeRawMemory(void *block, size_t size) { FreeCounted(block, size); }
void *AllocateHugeMemory(size_t size) { return AllocateCounted(size); }
void FreeHugeMemory(void *block, size_t size) { FreeCounted(block, size); }

void *GetPoolBlock(size_t size)
{
    // ReturnPoolBlock adjusts the size in the same way, so a block goes back to the pool it came
    // from.
    size = PoolRecordSize(size);
    if (size >= POOLED_SIZE_LIMIT) return AllocateRawMemory(size);
    return GetPoolRecord(size);
}

void *GetZeroedPoolBlock(size_t size)
{
    void *block = GetPoolBlock(size);
    // Clears the adjusted size, which is the whole block and not just the part asked for.
    if (block != nullptr) std::memset(block, 0, PoolRecordSize(size));
    return block;
}

void *GetPoolBlockLong(size_t size)
{
    size = PoolRecordSize(size);
    if (size >= POOLED_SIZE_LIMIT) return AllocateHugeMemory(size);
    return GetPoolBlock(size);
}

void ReturnPoolBlock(void *block, size_t size)
{
    if (!ReturnedSizeIsValid(size)) return;
    size = PoolRecordSize(size);
    if (size >= POOLED_SIZE_LIMIT) {
        FreeRawMemory(block, size);
        return;
    }
    ReturnPoolRecord(block, size);
}

// The stack's array is the manager's own, beside the table: taken straight
// from the system heap and not counted, so the figures of what the engine
// holds stay those of its blocks.
void PushPoolOverflow(struct poolStack *stack, void *record)
{
    if (stack->capacity < STACK_CAPACITY_LIMIT) {
        uint32_t capacity = (stack->capacity == 0) ? FIRST_STACK_CAPACITY : stack->capacity * 2;
        void *slots = std::realloc(stack->slots, capacity * sizeof(struct poolBlock *));
        // When realloc fails the old array is still valid and stays in place; the block then goes
        // on the free list, so a return cannot fail for lack of memory.
        if (slots != nullptr) {
            stack->slots = (struct poolBlock **)slots;
            stack->capacity = capacity;
            stack->slots[stack->count++] = (struct poolBlock *)record;
            return;
        }
    }
    // The size is the stack's index in PoolStacks, so the argument must point into that array and
    // not at a copy.
    size_t size = (size_t)(stack - PoolStacks);
    struct poolBlock *block = (struct poolBlock *)record;
    block->next = PoolTable[size];
    PoolTable[size] = block;
}

void ReturnPoolBlockLong(void *block, size_t size)
{
    if (!ReturnedSizeIsValid(size)) return;
    size = PoolRecordSize(size);
    if (size >= POOLED_SIZE_LIMIT) {
        FreeHugeMemory(block, size);
        return;
    }
    ReturnPoolBlock(block, size);
}

void *ResizePoolBlock(void *oldBlock, size_t oldSize, size_t newSize)
{
    // A null old block makes this a plain allocation, and a new size of 0 a plain release that
    // returns null. If a nonzero request fails, null comes back too, but the old block is
    // untouched and still belongs to the caller.
    void *newBlock = nullptr;
    if (newSize != 0) {
        newBlock = GetPoolBlockLong(newSize);
        if (newBlock == nullptr) return nullptr;
    }
    if (oldBlock == nullptr) return newBlock;
    // Copies the smaller of the two sizes: going from 40 to 100 bytes or from 100 to 40 copies 40.
    // Bytes added by growing are not cleared.
    if (newBlock != nullptr)
        CopyBytesHuge(newBlock, oldBlock, (oldSize < newSize) ? oldSize : newSize);
    ReturnPoolBlockLong(oldBlock, oldSize);
    return newBlock;
}

int64_t ReleasePooledMemory(int64_t limit, int verbose)
{
    int64_t released = 0;

    // The hook runs first so that blocks it returns to the pools can be released in this same
    // pass.
    if (PoolReleaseHook != nullptr) PoolReleaseHook();
    if (verbose) WriteToLogicalName(LN_WDIALOG, "\n*** DEALLOCATING MEMORY ***\n");
    // Starts with the largest blocks, so that a limit is reached in few releases. The limit is
    // tested after a whole size has been emptied, so more than the limit may be freed; zero or
    // less means no limit.
    for (size_t size = POOLED_SIZE_LIMIT - 1; size >= POOL_LINK_SIZE; size--) {
        released += ReleasePool(size);
        if ((limit > 0) && (released > limit)) break;
    }
    if (verbose) WriteToLogicalName(LN_WDIALOG, "*** MEMORY  DEALLOCATED ***\n");
    return released;
}

void InstallPoolReleaseHook(POOL_RELEASE_HOOK hook) { PoolReleaseHook = hook; }

OUT_OF_MEMORY_HANDLER InstallOutOfMemoryHandler(OUT_OF_MEMORY_HANDLER handler)
{
    OUT_OF_MEMORY_HANDLER previous = OutOfMemoryHandler;
    OutOfMemoryHandler = handler;
    return previous;
}

int StandardMemoryExhaustedHandler(size_t)
{
    WriteErrorHeader("MEMORY", 1, 1);
    WriteToLogicalName(LN_WERROR, "Out of memory.\n");
    TerminateEngine(1);
    // Reached only if TerminateEngine returns; the nonzero value then makes AllocateCounted give
    // up instead of looping.
    return 1;
}

int64_t MemoryBytesInUse(void) { return BytesInUse; }
int64_t MemoryRequestCount(void) { return RequestCount; }

int64_t AdjustMemoryBytesInUse(int64_t amount)
{
    BytesInUse += amount;
    return BytesInUse;
}

int64_t AdjustMemoryRequestCount(int64_t amount)
{
    RequestCount += amount;
    return RequestCount;
}

int64_t PooledFreeBytes(void)
{
    int64_t total = 0;
    for (size_t size = POOL_LINK_SIZE; size < POOLED_SIZE_LIMIT; size++) {
        // Idle blocks lie in either place, so both are added up. They are still part of
        // MemoryBytesInUse, which drops when they go back to the heap.
        total += (int64_t)size * PoolStacks[size].count;
        for (struct poolBlock *block = PoolTable[size]; block != nullptr; block = block->next) {
            total += (int64_t)size;
        }
    }
    return total;
}

int SetMemoryConservation(int flag)
{
    int previous = ConserveMemory;
    ConserveMemory = flag;
    return previous;
}

int GetMemoryConservation(void) { return ConserveMemory; }

size_t CopyBytesHuge(void *destination, const void *source, size_t count)
{
    // memmove allows the two ranges to overlap.
    std::memmove(destination, source, count);
    return count;
}

void InstallSystemHeap(SYSTEM_HEAP_ALLOCATE allocate, SYSTEM_HEAP_RELEASE release)
{
    // Null restores the standard function. Blocks are released by whichever function is installed
    // at that moment, so a pair must be able to free what was allocated before the change.
    HeapAllocate = (allocate != nullptr) ? allocate : StandardHeapAllocate;
    HeapRelease = (release != nullptr) ? release : StandardHeapRelease;
}
