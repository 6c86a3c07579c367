/* constrnt.h: the switches of static and dynamic constraint checking and their
   language functions. */
#ifndef CONSTRNT_H
#define CONSTRNT_H

#ifdef __cplusplus
extern "C" {
#endif

void SetupConstraintRecords(void);

int StaticCheckingEnabled(void);
int DynamicCheckingEnabled(void);
int SetStaticChecking(int flag);
int SetDynamicChecking(int flag);

int GDCCommand(void);
int SDCCommand(void);
int GSCCommand(void);
int SSCCommand(void);

#ifdef __cplusplus
}
#endif

#endif
