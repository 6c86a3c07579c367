/* symbol.h: the atom tables: shared, reference-counted symbols, strings,
   instance names, floats, integers, bit maps and fuzzy values. */
#ifndef SYMBOL_H
#define SYMBOL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct fuzzy_value;

#define SYMBOL_HASH_SIZE 1013
#define FLOAT_HASH_SIZE 503
#define INTEGER_HASH_SIZE 167
#define BITMAP_HASH_SIZE 167
#define FUZZY_VALUE_HASH_SIZE 167

/* Every atom record starts with this header: next record of the bucket
   chain, reference count, evaluation depth at which it was made, and the
   flag word (ephemeral flag, needed flag for image writers, bucket index,
   which holds the image index while an image is written). */
#define ATOM_HEADER(tag)                                                                           \
    struct tag *next;                                                                              \
    int32_t count;                                                                                 \
    int32_t depth;                                                                                 \
    unsigned int ephemeral : 1;                                                                    \
    unsigned int neededAtom : 1;                                                                   \
    unsigned int bucket : 30

struct symbolHashNode {
    ATOM_HEADER(symbolHashNode);
    char *contents;
};

struct floatHashNode {
    ATOM_HEADER(floatHashNode);
    double contents;
};

struct integerHashNode {
    ATOM_HEADER(integerHashNode);
    int32_t contents;
};

struct bitMapHashNode {
    ATOM_HEADER(bitMapHashNode);
    char *contents;
    unsigned short size;
};

struct fuzzyValueHashNode {
    ATOM_HEADER(fuzzyValueHashNode);
    struct fuzzy_value *contents;
};

typedef struct symbolHashNode SYMBOL_HN;
typedef struct floatHashNode FLOAT_HN;
typedef struct integerHashNode INTEGER_HN;
typedef struct bitMapHashNode BITMAP_HN;
typedef struct fuzzyValueHashNode FUZZY_VALUE_HN;

/* A cell of an ephemeral list (newest first) or of a symbol match list. */
struct ephemeralCell {
    void *atom;
    struct ephemeralCell *next;
};

struct symbolMatch {
    SYMBOL_HN *match;
    struct symbolMatch *next;
};

/* The permanent atoms "TRUE", "FALSE", "+oo", "-oo" and the integer 0. */
extern SYMBOL_HN *TrueAtom;
extern SYMBOL_HN *FalseAtom;
extern SYMBOL_HN *PlusInfinityAtom;
extern SYMBOL_HN *MinusInfinityAtom;
extern INTEGER_HN *ZeroAtom;

void CreateAtomTables(void);

SYMBOL_HN *InternSymbol(const char *text);
SYMBOL_HN *LookUpSymbol(const char *text);
FLOAT_HN *InternFloat(double number);
INTEGER_HN *InternInteger(int32_t number);
INTEGER_HN *LookUpInteger(int32_t number);
BITMAP_HN *InternBitMap(const void *bytes, unsigned short size);
FUZZY_VALUE_HN *InternFuzzyValue(const struct fuzzy_value *value);

void DropSymbolReference(SYMBOL_HN *atom);
void DropFloatReference(FLOAT_HN *atom);
void DropIntegerReference(INTEGER_HN *atom);
void DropBitMapReference(BITMAP_HN *atom);
void DropFuzzyValueReference(FUZZY_VALUE_HN *atom);

void PurgeEphemeralAtoms(void);

/* Bucket indexes; every sum is unsigned 32-bit, bytes read little-endian. */
unsigned long SymbolTextHash(const char *text, unsigned long range);
unsigned long FloatHash(double number, unsigned long range);
unsigned long IntegerHash(int32_t number, unsigned long range);
unsigned long BitMapHash(const void *bytes, unsigned short size, unsigned long range);

SYMBOL_HN **CurrentSymbolTable(void);
FLOAT_HN **CurrentFloatTable(void);
INTEGER_HN **CurrentIntegerTable(void);
BITMAP_HN **CurrentBitMapTable(void);
FUZZY_VALUE_HN **CurrentFuzzyValueTable(void);

void SetSymbolTable(SYMBOL_HN **table);
void SetFloatTable(FLOAT_HN **table);
void SetIntegerTable(INTEGER_HN **table);
void SetBitMapTable(BITMAP_HN **table);
void SetFuzzyValueTable(FUZZY_VALUE_HN **table);
void RefreshBooleanSymbols(void);

void NumberAtomsForImage(int all);
void RestoreAtomBuckets(void);

SYMBOL_HN *NextMatchingSymbol(const char *text, size_t length, SYMBOL_HN *previous, int contains);
struct symbolMatch *CollectMatchingSymbols(const char *text, long *count);
void FreeSymbolMatchList(struct symbolMatch *list);

void ZeroBitMapBuffer(void *buffer, unsigned short length);

#ifdef __cplusplus
}
#endif

#endif
