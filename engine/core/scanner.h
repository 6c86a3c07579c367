/* scanner.h: turns the characters of a logical name into tokens of the rule
   language, with one token of push-back. */
#ifndef SCANNER_H
#define SCANNER_H

#ifdef __cplusplus
extern "C" {
#endif

struct scanToken
  {
   unsigned short type;
   void *value;
   const char *printForm;
  };

void ScanToken(const char *logicalName, struct scanToken *token);
void PushBackToken(struct scanToken *token);
void DropPushedBackToken(void);
void DuplicateTokenRecord(struct scanToken *destination, struct scanToken *source);
// Appends a token as it was written (an instance name with its brackets).
void AppendTokenToPrettyPrint(struct scanToken *token);

#ifdef __cplusplus
}
#endif

#endif
