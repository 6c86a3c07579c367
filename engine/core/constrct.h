/* constrct.h: the construct manager: parsing a construct by its kind keyword. */
#ifndef CONSTRCT_H
#define CONSTRCT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Parses the construct whose "(" and keyword were read: 0 when it was added,
   1 after an error, -1 when the keyword names no construct kind. */
int ParseConstructByKind(const char *keyword, const char *logicalName);

#ifdef __cplusplus
}
#endif

#endif
