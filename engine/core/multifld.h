/* multifld.h: multifield values: counted blocks of fields, their copies,
   comparison and printing, and the ephemeral multifield list. */
#ifndef MULTIFLD_H
#define MULTIFLD_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct dataObject;
struct expr;

struct fieldEntry {
    unsigned short type;
    void *value;
};

/* The fields follow the header; the block always has room for one field. */
struct multifieldBlock {
    int32_t busyCount;
    int32_t depth;
    int32_t fieldCount;
    struct multifieldBlock *next;
    struct fieldEntry fields[];
};

typedef struct multifieldBlock MULTIFIELD_BLOCK;

struct multifieldBlock *NewMultifield(int32_t fieldCount);
struct multifieldBlock *NewEphemeralMultifield(int32_t fieldCount);
void AddToEphemeralMultifields(struct multifieldBlock *multifield);
void FreeMultifield(struct multifieldBlock *multifield);
void RetainMultifieldValues(struct multifieldBlock *multifield);
void ReleaseMultifieldValues(struct multifieldBlock *multifield);
void DiscardEphemeralMultifields(void);

struct multifieldBlock *MultifieldFromValue(const struct dataObject *value);
void CloneMultifieldValue(struct dataObject *destination, const struct dataObject *source);
struct multifieldBlock *CloneMultifield(const struct multifieldBlock *multifield);
void SetEmptyMultifieldResult(struct dataObject *result);

void WriteMultifield(const char *logicalName, const struct multifieldBlock *multifield,
                     int32_t begin, int32_t end, int parentheses);
int MultifieldValuesEqual(const struct dataObject *first, const struct dataObject *second);
int MultifieldsIdentical(const struct multifieldBlock *first, const struct multifieldBlock *second);

/* The bytes a multifield of that many fields takes from the pool. */
size_t MultifieldStorageSize(int32_t fieldCount);

/* Evaluates the argument chain and gathers its values into one multifield,
   multifield values spliced field by field, void values left out. */
void EvaluateIntoMultifield(struct dataObject *result, struct expr *arguments, int ephemeral);
/* A new ephemeral multifield of the tokens of the text. */
struct multifieldBlock *ParseTextIntoMultifield(const char *text);

#ifdef __cplusplus
}
#endif

#endif
