/* factmch.h: matching facts against the fact pattern network, and the
   run-time evaluation of the network's primitive types. */
#ifndef FACTMCH_H
#define FACTMCH_H

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

struct factRecord;
struct factPatternNode;
struct fieldRangeMarker;

/* Drives the fact through the nodes from the given one. */
void DriveFactThroughNetwork(struct factRecord *fact, struct factPatternNode *node, int offset,
                             struct fieldRangeMarker *markers, struct fieldRangeMarker *lastMarker);

/* The gathering call: the current call's arguments into one multifield. */
int EvaluateFactStoreMultifield(void *value, DATA_OBJECT *result);

#ifdef __cplusplus
}
#endif

#endif
