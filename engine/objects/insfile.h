/* insfile.h: instance files: save-instances, load-instances and
   restore-instances as text, bsave-instances and bload-instances in binary
   form, with the arguments that choose the instances to save (local or
   visible, inherit, class names) and the walk over them (errors INSFILE). */
#ifndef INSFILE_H
#define INSFILE_H

#include <stdint.h>
#include <stdio.h>

#include "evaluatn.h"
#include "expressn.h"
#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The scope codes of a save. */
#define SAVE_LOCAL_INSTANCES 1
#define SAVE_VISIBLE_INSTANCES 2

/* A save operation: file name, scope, the class-name argument expressions
   (unevaluated, or null) and the inherit flag; the number of instances
   written. */
typedef int32_t (*INSTANCE_SAVE_OPERATION)(const char *fileName, int scope, EXPRESSION *classNames,
                                           int inherit);
/* An operation of a walk over the chosen instances. */
typedef void (*INSTANCE_VISIT_OPERATION)(void *output, INSTANCE_REC *instance);

void RegisterInstanceFileCommands(void);

int32_t SaveInstancesCommand(void);
int32_t LoadInstancesCommand(void);
int32_t RestoreInstancesCommand(void);
int32_t BinarySaveInstancesCommand(void);
int32_t BinaryLoadInstancesCommand(void);

/* Reads the arguments of save-instances and bsave-instances and runs the
   save; 0 after an argument error. */
int32_t ParseInstanceSaveArguments(const char *functionName, INSTANCE_SAVE_OPERATION save);
/* A chain of class-reference value records (type 57), each class held busy
   until the list is freed; null after an error, and null without one when
   there are no class names. */
DATA_OBJECT *BuildSaveClassList(const char *functionName, EXPRESSION *classNames, int scope, int inherit);
void FreeSaveClassList(DATA_OBJECT *list);
/* Visits the chosen instances, relative to the current module, calling the
   operation (when there is one) on each; the number visited. */
uint32_t VisitSavedInstances(void *output, int scope, DATA_OBJECT *classList, int inherit, int stopOnHalt,
                             INSTANCE_VISIT_OPERATION operation);

/* The text files. The loads give the number of instances made, -1 when
   the file cannot be opened. */
int32_t SaveInstances(const char *fileName, int scope, EXPRESSION *classNames, int inherit);
void WriteInstanceText(const char *logicalName, INSTANCE_REC *instance);
int32_t LoadInstances(const char *fileName);
int32_t RestoreInstances(const char *fileName);
int32_t LoadInstanceForms(const char *fileName, int messages);
/* INSFILE 1, with the evaluation-error flag. */
void ReportIncompleteFileProcessing(const char *functionName, const char *fileName);

/* The binary files. The load gives the number of instances made, -1 when
   the file cannot be used; a file that is short or damaged anywhere is
   refused before anything is made. */
int32_t BinarySaveInstances(const char *fileName, int scope, EXPRESSION *classNames, int inherit);
int32_t BinaryLoadInstances(const char *fileName);

#ifdef __cplusplus
}
#endif

#endif
