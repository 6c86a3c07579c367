/* joinidx.h: indexes beside the memories a join compares with, keyed by
   the values the join's first equality test compares, so that an entering
   partial match meets only the matches that can pass that test, in the
   order of the memory. */
#ifndef JOINIDX_H
#define JOINIDX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct joinNode;
struct partialMatchRecord;
struct patternNodeBase;

/* The matches of one memory that share a key, in memory order: from the
   last item to the first when reversed is set. When passTest is set, each
   of them passes the join's whole test with the match entering. Bit i of
   settled is set when the i-th conjunct of the join's test is a keyed
   equality that each of them passes with the match entering (the key
   holds its values whole). */
struct indexedMatches {
    struct partialMatchRecord **items;
    size_t count;
    int reversed;
    int passTest;
    uint32_t settled;
};

/* The candidates for a match entering the join (from the left, 0, or the
   right, 1) among the memory the join compares it with; 0 when the join
   keeps no index of that memory, so the whole memory must be scanned. */
int IndexedCandidates(struct joinNode *join, struct partialMatchRecord *match, int direction,
                      struct indexedMatches *candidates);
/* For a match entering a negated join from the left, when the join's index
   of its right memory settles what blocks it (its key has no bucket, or a
   bucket that holds only matches passing the whole test): sets *blocker to
   the first such match in the memory's order (null when there is none) and
   returns 1. 0 when the memory must be met match by match. */
int IndexedBlocker(struct joinNode *join, struct partialMatchRecord *match, struct partialMatchRecord **blocker);
/* Tells the join how long a memory it scanned whole was: a long one gets
   an index from now on. */
void NoteMemoryScanned(struct joinNode *join, int direction, size_t length);

/* Keeping the indexes in step with the memories. */
/* Returns the match stored. */
struct partialMatchRecord *NoteBetaMatchStored(struct joinNode *join, struct partialMatchRecord *match);
void NoteBetaMatchRemoved(struct joinNode *join, struct partialMatchRecord *match);
/* For a walk that takes the matches of a join's memory out one after
   another: true when each must be noted with NoteBetaMatchRemoved, as an
   index of a reader holds them; otherwise nothing can build one during the
   walk, and its removals are noted at once with NoteBetaMatchesRemoved. */
int BetaRemovalsNeedNoting(struct joinNode *join);
void NoteBetaMatchesRemoved(struct joinNode *join, size_t count);
void NoteAlphaMatchStored(struct patternNodeBase *node, struct partialMatchRecord *match);
void NoteAlphaMatchRemoved(struct patternNodeBase *node, struct partialMatchRecord *match);
void ReleaseJoinMemoryIndex(struct joinNode *join);

#ifdef __cplusplus
}
#endif

#endif
