/* multifun.h: the multifield functions (first$, rest$, subseq$, delete$,
   replace$, insert$, explode$, implode$, nth$, member$, subsetp, progn$ and
   their other names) and the range operations that the object system's slot
   functions share (errors MULTIFUN). */
#ifndef MULTIFUN_H
#define MULTIFUN_H

#include <stdint.h>

#include "evaluatn.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

void RegisterMultifieldFunctions(void);

/* The range operations: indices are 1-based within the source's range; a
   null source counts as empty. Each gives 1 with the result set to a new
   ephemeral multifield, or 0 after printing MULTIFUN 1 (no flag is set). */
int MultifieldDeleteRange(DATA_OBJECT *result, DATA_OBJECT *source, int32_t first, int32_t last,
                          const char *functionName);
int MultifieldReplaceRange(DATA_OBJECT *result, DATA_OBJECT *source, int32_t first, int32_t last,
                           DATA_OBJECT *value, const char *functionName);
int MultifieldInsertAt(DATA_OBJECT *result, DATA_OBJECT *source, int32_t index, DATA_OBJECT *value,
                       const char *functionName);

/* The 1-based position of the first field of the range with this type and
   atom, or 0. */
int32_t FindValueInMultifield(int type, void *value, DATA_OBJECT *multifield);
void ReportMultifieldIndexError(int32_t first, int32_t last, int32_t length, const char *functionName);

void FirstFunction(DATA_OBJECT *result);
void RestFunction(DATA_OBJECT *result);
void SubseqFunction(DATA_OBJECT *result);
void MVSubseqFunction(DATA_OBJECT *result);
void DeleteFunction(DATA_OBJECT *result);
void MVDeleteFunction(DATA_OBJECT *result);
void ReplaceFunction(DATA_OBJECT *result);
void MVReplaceFunction(DATA_OBJECT *result);
void InsertFunction(DATA_OBJECT *result);
void ExplodeFunction(DATA_OBJECT *result);
SYMBOL_HN *ImplodeFunction(void);
void NthFunction(DATA_OBJECT *result);
void MemberFunction(DATA_OBJECT *result);
int SubsetpFunction(void);
void MultifieldPrognFunction(DATA_OBJECT *result);
void GetMvPrognField(DATA_OBJECT *result);
int32_t GetMvPrognIndex(void);

#ifdef __cplusplus
}
#endif

#endif
