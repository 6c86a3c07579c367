// memalloc.cpp: the memory manager: exact-size free lists over a counted
// system heap, pool release and the out-of-memory handler.
#include "memalloc.h"

#include <cstdlib>
#include <cstring>

#include "prntutil.h"
#include "router.h"

struct poolBlock **PoolTable = nullptr;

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
        int64_t limit = (int64_t)size * 5;
        if (limit < 4096) limit = 4096;
        ReleasePooledMemory(limit, 0);
        block = HeapAllocate(size);
    }
    if (block == nullptr) {
        ReleasePooledMemory(-1, 1);
        block = HeapAllocate(size);
    }
    while (block == nullptr) {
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

// A returned block must carry the size it was allocated with.
bool ReturnedSizeIsValid(size_t size)
{
    if (size != 0) return true;
    ReportInternalError("MEMORY", 1);
    TerminateEngine(3);
    return false;
}

} // namespace

void CreatePoolTable(void)
{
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
    size = PoolRecordSize(size);
    if (size >= POOLED_SIZE_LIMIT) return AllocateRawMemory(size);
    return GetPoolRecord(size);
}

void *GetZeroedPoolBlock(size_t size)
{
    void *block = GetPoolBlock(size);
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
    struct poolBlock *pooled = (struct poolBlock *)block;
    pooled->next = PoolTable[size];
    PoolTable[size] = pooled;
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
    void *newBlock = nullptr;
    if (newSize != 0) {
        newBlock = GetPoolBlockLong(newSize);
        if (newBlock == nullptr) return nullptr;
    }
    if (oldBlock == nullptr) return newBlock;
    if (newBlock != nullptr)
        CopyBytesHuge(newBlock, oldBlock, (oldSize < newSize) ? oldSize : newSize);
    ReturnPoolBlockLong(oldBlock, oldSize);
    return newBlock;
}

int64_t ReleasePooledMemory(int64_t limit, int verbose)
{
    int64_t released = 0;

    if (PoolReleaseHook != nullptr) PoolReleaseHook();
    if (verbose) WriteToLogicalName(LN_WDIALOG, "\n*** DEALLOCATING MEMORY ***\n");
    for (size_t size = POOLED_SIZE_LIMIT - 1; size >= POOL_LINK_SIZE; size--) {
        struct poolBlock *block = PoolTable[size];
        PoolTable[size] = nullptr;
        while (block != nullptr) {
            struct poolBlock *next = block->next;
            FreeRawMemory(block, size);
            released += (int64_t)size;
            block = next;
        }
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
    std::memmove(destination, source, count);
    return count;
}

void InstallSystemHeap(SYSTEM_HEAP_ALLOCATE allocate, SYSTEM_HEAP_RELEASE release)
{
    HeapAllocate = (allocate != nullptr) ? allocate : StandardHeapAllocate;
    HeapRelease = (release != nullptr) ? release : StandardHeapRelease;
}
