/* binio.h: the fields of binary files (binary images and binary instance
   files): little-endian values of explicit widths written to a stream, and
   a bounds-checked reader over a whole file held in memory. */
#ifndef BINIO_H
#define BINIO_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

void WriteBinaryBytes(FILE *file, const void *bytes, size_t length);
void WriteBinaryUInt8(FILE *file, uint8_t value);
void WriteBinaryUInt16(FILE *file, uint16_t value);
void WriteBinaryUInt32(FILE *file, uint32_t value);
void WriteBinaryInt32(FILE *file, int32_t value);
void WriteBinaryDouble(FILE *file, double value);

/* The bytes of a file and the position of the next unread one. A read that
   would pass the end reads nothing, gives 0 and marks the reader damaged;
   later reads then fail too. */
struct binaryReader {
    unsigned char *bytes;
    size_t size;
    size_t capacity;
    size_t position;
    int damaged;
};

/* Reads the whole file through the binary input; 0 after the open failure
   was reported for the function (ARGACCES 2). */
int ReadBinaryFile(const char *functionName, const char *fileName, struct binaryReader *reader);
void FreeBinaryReader(struct binaryReader *reader);

size_t BinaryBytesLeft(const struct binaryReader *reader);
int ReadBinaryBytes(struct binaryReader *reader, void *destination, size_t length);
/* The next length bytes in place, or null. */
const unsigned char *ReadBinaryRun(struct binaryReader *reader, size_t length);
int ReadBinaryUInt8(struct binaryReader *reader, uint8_t *value);
int ReadBinaryUInt16(struct binaryReader *reader, uint16_t *value);
int ReadBinaryUInt32(struct binaryReader *reader, uint32_t *value);
int ReadBinaryInt32(struct binaryReader *reader, int32_t *value);
int ReadBinaryDouble(struct binaryReader *reader, double *value);

#ifdef __cplusplus
}
#endif

#endif
