/* insquery.h: instance-set queries: any-instancep, find-instance,
   find-all-instances, do-for-instance, do-for-all-instances and
   delayed-do-for-all-instances, the query records of the running queries
   (nested queries stack them), and the hidden functions through which
   member variables read the instances of the set under examination. */
#ifndef INSQUERY_H
#define INSQUERY_H

#include <stdint.h>

#include "evaluatn.h"
#include "expressn.h"
#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One class of a member variable's restrictions; the first entry of a
   member's chain also leads to the next member. The class is held busy
   while the entry exists. */
struct queryClassEntry {
    DEFCLASS *cls;
    struct defmodule *module;
    struct queryClassEntry *nextClass;
    struct queryClassEntry *nextMember;
};

typedef struct queryClassEntry QUERY_CLASS_ENTRY;

/* A recorded instance set; its instances are held busy while it is kept. */
struct querySet {
    INSTANCE_REC **instances;
    struct querySet *next;
};

typedef struct querySet QUERY_SET;

/* The state of one running query: the set under examination (one instance
   per member variable), the query and action expressions, the recorded
   sets and the value record the actions evaluate into. */
struct queryRecord {
    INSTANCE_REC **instances;
    EXPRESSION *query;
    EXPRESSION *action;
    QUERY_SET *firstSet;
    QUERY_SET *lastSet;
    uint32_t setSize;
    uint32_t setCount;
    DATA_OBJECT *result;
};

typedef struct queryRecord QUERY_RECORD;

/* The symbol "(QDS)" that ends each member's class restrictions in a
   parsed query call. */
extern SYMBOL_HN *QueryDelimiterSymbol;

void SetupInstanceQueries(void);

/* The running query at the depth: 0 the innermost, 1 the one around it;
   null when there is none. */
QUERY_RECORD *QueryRecordAtDepth(int32_t depth);

void *GetQueryInstance(void);
void GetQueryInstanceSlot(DATA_OBJECT *result);
int AnyInstances(void);
void QueryFindInstance(DATA_OBJECT *result);
void QueryFindAllInstances(DATA_OBJECT *result);
void QueryDoForInstance(DATA_OBJECT *result);
void QueryDoForAllInstances(DATA_OBJECT *result);
void DelayedQueryDoForAllInstances(DATA_OBJECT *result);

#ifdef __cplusplus
}
#endif

#endif
