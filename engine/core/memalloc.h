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

/* In front of each free list, a stack of idle blocks' addresses: taking
   a block then reads the next address from a sequential array rather than
   from the block before, so a run of takes does not wait on each block in
   turn. A block in the stack is an idle block of its pool like one on the
   list: counted, released and summed alike. The list holds what the stack
   could not (its array at its limit or not to be had). */
struct poolStack {
    struct poolBlock **slots;
    uint32_t count;
    uint32_t capacity;
};

/* The stacks, indexed by block size as the free lists are. */
extern struct poolStack PoolStacks[POOLED_SIZE_LIMIT];

/* Puts a block on the free list of its pool when the stack is full: the
   stack grows first when it may. */
void PushPoolOverflow(struct poolStack *stack, void *record);

/* Fast path for records of a fixed size known at compile time (always
   below POOLED_SIZE_LIMIT): pop or push the pool of that size. */
static inline size_t PoolRecordSize(size_t size)
{
    return (size < POOL_LINK_SIZE) ? POOL_LINK_SIZE : size;
}

/* How far below the top a take asks for the stack's own line: four lines. */
enum { POOL_STACK_SLOTS_AHEAD = 32 };

/* True when the stack of a pooled size holds an idle block. */
static inline __attribute__((always_inline)) int PoolStackReady(size_t size)
{
    return PoolStacks[size].count != 0;
}

/* Takes the top of a stack that PoolStackReady found filled. Its
   caller knows best how far ahead to ask for blocks; the stack's own
   lines, read downwards, are asked for here, since pushes
   long before may have left them out of the cache. */
static inline __attribute__((always_inline)) void *TakeStackedPoolBlock(size_t size)
{
    struct poolStack *stack = &PoolStacks[size];
    uint32_t top = --stack->count;
    if (top >= POOL_STACK_SLOTS_AHEAD) __builtin_prefetch(&stack->slots[top - POOL_STACK_SLOTS_AHEAD]);
    return (void *)stack->slots[top];
}

/* The idle block of a pooled size's stack that is handed out after the
   next `distance` ones, or null: its address is known long before it is
   taken, so a caller may ask for it early. */
static inline __attribute__((always_inline)) void *StackedPoolBlockAhead(size_t size, uint32_t distance)
{
    const struct poolStack *stack = &PoolStacks[size];
    if (stack->count <= distance) return NULL;
    return stack->slots[stack->count - 1 - distance];
}

/* The idle block a pooled size hands out next, or null. */
static inline __attribute__((always_inline)) void *UpcomingPoolBlock(size_t size)
{
    const struct poolStack *stack = &PoolStacks[size];
    if (stack->count != 0) return stack->slots[stack->count - 1];
    return PoolTable[size];
}

static inline __attribute__((always_inline)) void *GetPoolRecord(size_t size)
{
    struct poolBlock *block;

    size = PoolRecordSize(size);
    if (PoolStackReady(size)) {
        /* The next request most often fills the block under this one. */
        block = (struct poolBlock *)TakeStackedPoolBlock(size);
        const void *upcoming = StackedPoolBlockAhead(size, 0);
        if (upcoming != NULL) __builtin_prefetch(upcoming, 1);
        return (void *)block;
    }
    block = PoolTable[size];
    if (block == NULL) return AllocateRawMemory(size);
    PoolTable[size] = block->next;
    if (block->next != NULL) __builtin_prefetch(block->next, 1);
    return (void *)block;
}

/* The pool of a pooled size, for a caller giving back many blocks of one
   size: found once, each block then goes in with PushPoolRecord. */
static inline __attribute__((always_inline)) struct poolStack *PoolOf(size_t size)
{
    return &PoolStacks[PoolRecordSize(size)];
}

static inline __attribute__((always_inline)) void PushPoolRecord(struct poolStack *stack, void *record)
{
    if (__builtin_expect(stack->count == stack->capacity, 0)) {
        PushPoolOverflow(stack, record);
        return;
    }
    stack->slots[stack->count++] = (struct poolBlock *)record;
}

static inline __attribute__((always_inline)) void ReturnPoolRecord(void *record, size_t size)
{
    PushPoolRecord(PoolOf(size), record);
}

/* NewPoolRecord(tag) gives a block for a struct tag; FreePoolRecord gives it back. */
#define NewPoolRecord(tag) ((struct tag *)GetPoolRecord(sizeof(struct tag)))
#define FreePoolRecord(tag, record) ReturnPoolRecord((void *)(record), sizeof(struct tag))

#ifdef __cplusplus
}
#endif

#endif
