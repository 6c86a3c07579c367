/* incrrset.h: incremental reset: the setting that brings a newly defined
   rule up to date with the facts and instances that already exist, and the
   flag that is set while that happens. */
#ifndef INCRRSET_H
#define INCRRSET_H

#ifdef __cplusplus
extern "C" {
#endif

struct defrule;

/* The setting (1 on, the default), copied into new joins and pattern
   nodes, and the flag set while an incremental reset runs. */
extern short IncrementalResetSetting;
extern short IncrementalResetRunning;

/* Brings the rule's new joins up to date (called last when a rule is
   defined). */
void IncrementalReset(struct defrule *rule);

/* The setting; the setter returns the old value, or -1 and changes
   nothing while any module has rules (joins are shared across modules). */
int GetIncrementalReset(void);
int SetIncrementalReset(int value);

int GetIncrementalResetCommand(void);
int SetIncrementalResetCommand(void);

#ifdef __cplusplus
}
#endif

#endif
