/* retract.h: removing what the join network built on a retracted entity,
   and the garbage partial matches freed once no rule fires. */
#ifndef RETRACT_H
#define RETRACT_H

#ifdef __cplusplus
extern "C" {
#endif

struct patternMatchLink;

void RetractEntityMatches(struct patternMatchLink *links);
void FlushGarbageMatches(void);

#ifdef __cplusplus
}
#endif

#endif
