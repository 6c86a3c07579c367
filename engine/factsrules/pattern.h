/* pattern.h: the words reserved by the pattern parsers, which may not begin
   a pattern, name a relation or name a template. */
#ifndef PATTERN_H
#define PATTERN_H

#ifdef __cplusplus
extern "C" {
#endif

/* Reserves a word; a construct kind named with it may still use it. */
void ReservePatternKeyword(const char *word, const char *constructKind);
/* 1 when the word is reserved for the asker (a construct kind or null). */
int IsReservedPatternKeyword(const char *word, const char *constructKind);
/* PATTERN 1: the word may not be used as the usage says. */
void ReportReservedPatternKeyword(const char *word, const char *usage);

#ifdef __cplusplus
}
#endif

#endif
