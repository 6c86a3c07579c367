/* factmngr.h: the fact manager: the dummy fact. */
#ifndef FACTMNGR_H
#define FACTMNGR_H

#ifdef __cplusplus
extern "C" {
#endif

struct factRecord;

/* Stands for a fact wherever a constant fact address is needed. */
extern struct factRecord DummyFact;

#ifdef __cplusplus
}
#endif

#endif
