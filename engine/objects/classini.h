/* classini.h: the set-up of the object system. */
#ifndef CLASSINI_H
#define CLASSINI_H

#ifdef __cplusplus
extern "C" {
#endif

void InitializeObjectSystem(void);

#ifdef __cplusplus
}
#endif

#endif
