/* pprint.h: the pretty-print buffer, which gathers the text of a construct
   while it is parsed, with indentation and a two-level take-back. */
#ifndef PPRINT_H
#define PPRINT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void SetPrettyPrintSaving(int on);
int GetPrettyPrintSaving(void);
void AppendPrettyPrintText(const char *text);
void UndoPrettyPrintAppend(void);
int ClearPrettyPrintText(void);
void DiscardPrettyPrintBuffer(void);
char *DuplicatePrettyPrintText(void);
const char *GetPrettyPrintText(void);
void PrettyPrintNewLine(void);
void RaisePrettyPrintIndent(int amount);
void LowerPrettyPrintIndent(int amount);
void SetPrettyPrintIndent(int amount);

/* Sets the whole buffer aside and starts an empty one, so a construct parsed
   while another construct's text is being gathered (a build or load run by a
   default value) cannot overwrite it; RestorePrettyPrintBuffer drops the
   inner text and brings the outer one back. */
struct prettyPrintBuffer;
struct prettyPrintBuffer *SetPrettyPrintBufferAside(void);
void RestorePrettyPrintBuffer(struct prettyPrintBuffer *saved);

#ifdef __cplusplus
}
#endif

#endif
