/* memalloc.h: the engine's memory manager: exact-size free lists for small
   blocks, counted heap allocation, pool release and the out-of-memory handler. */
#ifndef MEMALLOC_H
#define MEMALLOC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Blocks under this many bytes are pooled; larger ones go to the heap. */
#define POOLED_SIZE_LIMIT 300

/* An idle pooled block holds the link to the next idle block of its size,
   so the smallest block is one pointer wide (8 bytes on a 64-bit host). */
struct poolBlock {
    struct poolBlock *next;
};

#define POOL_LINK_SIZE (sizeof(struct poolBlock))

/* The free-list heads, indexed by block size (0 to 299). */
extern struct poolBlock **PoolTable;

/* Out-of-memory handler: given the requested size; nonzero gives up (the
   allocation yields null), zero asks the heap again. */
typedef int (*OUT_OF_MEMORY_HANDLER)(size_t size);

void CreatePoolTable(void);

void *AllocateRawMemory(size_t size);
void FreeRawMemory(void *block, size_t size);
void *AllocateHugeMemory(size_t size);
void FreeHugeMemory(void *block, size_t size);

void *GetPoolBlock(size_t size);
void *GetZeroedPoolBlock(size_t size);
void *GetPoolBlockLong(size_t size);
void ReturnPoolBlock(void *block, size_t size);
void ReturnPoolBlockLong(void *block, size_t size);
void *ResizePoolBlock(void *oldBlock, size_t oldSize, size_t newSize);

int64_t ReleasePooledMemory(int64_t limit, int verbose);
/* Called first by ReleasePooledMemory, so that a cache of idle records
   kept outside the pools can give them back before the pools are emptied. */
typedef void (*POOL_RELEASE_HOOK)(void);
void InstallPoolReleaseHook(POOL_RELEASE_HOOK hook);

OUT_OF_MEMORY_HANDLER InstallOutOfMemoryHandler(OUT_OF_MEMORY_HANDLER handler);
int StandardMemoryExhaustedHandler(size_t size);

int64_t MemoryBytesInUse(void);
int64_t MemoryRequestCount(void);
int64_t AdjustMemoryBytesInUse(int64_t amount);
int64_t AdjustMemoryRequestCount(int64_t amount);
int64_t PooledFreeBytes(void);

int SetMemoryConservation(int flag);
int GetMemoryConservation(void);

size_t CopyBytesHuge(void *destination, const void *source, size_t count);

/* The system heap behind the manager. Tests install a heap that fails on
   purpose; null arguments put back the standard heap. */
typedef void *(*SYSTEM_HEAP_ALLOCATE)(size_t size);
typedef void (*SYSTEM_HEAP_RELEASE)(void *block);
void InstallSystemHeap(SYSTEM_HEAP_ALLOCATE allocate, SYSTEM_HEAP_RELEASE release);

/* Fast path for records of a fixed size known at compile time (always
   below POOLED_SIZE_LIMIT): pop or push the list of that size. */
static inline size_t PoolRecordSize(size_t size)
{
    return (size < POOL_LINK_SIZE) ? POOL_LINK_SIZE : size;
}

static inline void *GetPoolRecord(size_t size)
{
    struct poolBlock *block;

    size = PoolRecordSize(size);
    block = PoolTable[size];
    if (block == NULL) return AllocateRawMemory(size);
    PoolTable[size] = block->next;
    /* The next request reads the new head's link and, for most records,
       fills the block: ask for it now, to be written. */
    if (block->next != NULL) __builtin_prefetch(block->next, 1);
    return (void *)block;
}

/* The free list of a pooled size, for a caller giving back many blocks of
   one size: found once, each block then goes on it with PushPoolList. */
static inline struct poolBlock **PoolListOf(size_t size)
{
    return &PoolTable[PoolRecordSize(size)];
}

static inline void PushPoolList(struct poolBlock **list, void *record)
{
    struct poolBlock *block = (struct poolBlock *)record;

    block->next = *list;
    *list = block;
}

static inline void ReturnPoolRecord(void *record, size_t size)
{
    PushPoolList(PoolListOf(size), record);
}

/* NewPoolRecord(tag) gives a block for a struct tag; FreePoolRecord gives it back. */
#define NewPoolRecord(tag) ((struct tag *)GetPoolRecord(sizeof(struct tag)))
#define FreePoolRecord(tag, record) ReturnPoolRecord((void *)(record), sizeof(struct tag))

#ifdef __cplusplus
}
#endif

#endif
