/* prntutil.h: printing services shared by the engine: long texts, numbers
   and atoms, item totals, error and warning headers, standard messages and
   the system-error block. */
#ifndef PRNTUTIL_H
#define PRNTUTIL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Printing switches: strings in their escaped printed form; external
   addresses between double quotes. */
extern short EscapeStringsOnPrint;
extern short QuoteAddressesOnPrint;
/* Printing switch of the files that are read back: floats in a text that
   reads back as the same number (ExactFloatText). */
extern short ExactFloatsOnPrint;

/* A long text reaches the routers in pieces of at most this many characters. */
#define LONG_TEXT_PIECE 500

void WriteLongText(const char *logicalName, const char *text);
void WriteFloat(const char *logicalName, double number);
void WriteInteger(const char *logicalName, int32_t number);
void WriteAtom(const char *logicalName, int type, void *value);
void WriteItemTotal(const char *logicalName, int32_t count, const char *singular,
                    const char *plural);

void WriteErrorHeader(const char *moduleId, int number, int newlineFirst);
void WriteWarningHeader(const char *moduleId, int number, int newlineFirst);
void ReportCannotFind(const char *kind, const char *name);
void ReportSyntaxError(const char *what);
void ReportInternalError(const char *moduleId, int number);
void ReportCannotDelete(const char *kind, const char *name);
void ReportAlreadyParsed(const char *first, const char *second);
void ReportLocalVariableAccess(const char *what);
void ReportDivideByZero(const char *functionName);

/* Lists the items of one construct kind, for one module (no heading, no
   indentation) or, for a null module, every module under its name. Items
   come from nextItem; each is written through itemName or printItem when
   the filter (if any) accepts it; the total counts every item. */
struct defmodule;
typedef void *(*LIST_NEXT_ITEM)(void *item);
typedef const char *(*LIST_ITEM_NAME)(void *item);
typedef void (*LIST_PRINT_ITEM)(const char *logicalName, void *item);
typedef int (*LIST_ITEM_FILTER)(void *item);
void ListModuleItems(const char *logicalName, struct defmodule *module, const char *singular,
                     const char *plural, LIST_NEXT_ITEM nextItem, LIST_ITEM_NAME itemName,
                     LIST_PRINT_ITEM printItem, LIST_ITEM_FILTER filter);

const char *FloatToText(double number);
/* The same text, unless it would read back as another number: then the
   number with 17 digits, so that a file written with it loads back exactly. */
const char *ExactFloatText(double number);
const char *IntegerToText(int32_t number);

#ifdef __cplusplus
}
#endif

#endif
