// binio.cpp: little-endian fields of binary files. Values are written byte
// by byte, never as the host lays them out; the reader checks every read
// against the end of the file before it copies anything.
#include "binio.h"

#include <cstdio>
#include <cstring>

#include "memalloc.h"
#include "sysdep.h"

namespace {

// Byte by byte through the stream's buffer: the fields are small and many,
// and one thread writes a file.
void WriteLittleEndian(FILE *file, uint64_t value, int width)
{
    // The lowest byte goes first: 0x1234 with width 2 is written as 34 12.
    for (int i = 0; i < width; i++) putc_unlocked((int)(unsigned char)(value >> (8 * i)), file);
}

// On failure *value is left untouched and the reader is marked damaged by ReadBinaryRun.
bool ReadLittleEndian(struct binaryReader *reader, int width, uint64_t *value)
{
    const unsigned char *bytes = ReadBinaryRun(reader, (size_t)width);
    if (bytes == nullptr) return false;
    uint64_t result = 0;
    // The byte is widened to 64 bits first, since shifts reach 56 for an eight-byte field.
    for (int i = 0; i < width; i++) result |= (uint64_t)bytes[i] << (8 * i);
    *value = result;
    return true;
}

// Pieces in which a file of unknown length is read.
constexpr size_t READ_PIECE = 65536;

} // namespace

void WriteBinaryBytes(FILE *file, const void *bytes, size_t length)
{
    // An empty run may come with a null pointer, which is not handed to fwrite.
    if (length != 0) std::fwrite(bytes, 1, length, file);
}

void WriteBinaryUInt8(FILE *file, uint8_t value) { WriteLittleEndian(file, value, 1); }

void WriteBinaryUInt16(FILE *file, uint16_t value) { WriteLittleEndian(file, value, 2); }

void WriteBinaryUInt32(FILE *file, uint32_t value) { WriteLittleEndian(file, value, 4); }

// Negative values are written as two's complement: -2 becomes FE FF FF FF.
void WriteBinaryInt32(FILE *file, int32_t value) { WriteLittleEndian(file, (uint32_t)value, 4); }

void WriteBinaryDouble(FILE *file, double value)
{
    // memcpy takes the bit pattern itself, so the value comes back bit for bit, with no conversion
    // or rounding.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteLittleEndian(file, bits, 8);
}

int ReadBinaryFile(const char *functionName, const char *fileName, struct binaryReader *reader)
{
    *reader = binaryReader{nullptr, 0, 0, 0, 0};
    if (!OpenBinaryInput(functionName, fileName)) return 0;
    for (;;) {
        // Room for a whole piece is kept free before each read. The capacity doubles from 65536,
        // so the copying stays proportional to the file's size. Even an empty file gets a block,
        // so bytes is not null after success.
        if (reader->size + READ_PIECE > reader->capacity) {
            size_t grown = (reader->capacity == 0) ? READ_PIECE : reader->capacity * 2;
            auto *bytes = (unsigned char *)GetPoolBlockLong(grown);
            if (reader->size != 0) std::memcpy(bytes, reader->bytes, reader->size);
            if (reader->bytes != nullptr) ReturnPoolBlockLong(reader->bytes, reader->capacity);
            reader->bytes = bytes;
            reader->capacity = grown;
        }
        unsigned long got = ReadBinaryInput(reader->bytes + reader->size, READ_PIECE);
        reader->size += got;
        // A short piece marks the end. A file of exactly 65536 bytes takes a second read, which
        // gives 0.
        if (got < READ_PIECE) break;
    }
    CloseBinaryInput();
    return 1;
}

void FreeBinaryReader(struct binaryReader *reader)
{
    // The pool needs the block's allocated size, which is capacity and not size. Runs handed out
    // by ReadBinaryRun point into this block and end with it.
    if (reader->bytes != nullptr) ReturnPoolBlockLong(reader->bytes, reader->capacity);
    *reader = binaryReader{nullptr, 0, 0, 0, 0};
}

size_t BinaryBytesLeft(const struct binaryReader *reader)
{
    // A damaged reader has nothing left, so one failure makes every later read of at least one
    // byte fail.
    return reader->damaged ? 0 : reader->size - reader->position;
}

const unsigned char *ReadBinaryRun(struct binaryReader *reader, size_t length)
{
    // Comparing with what is left, instead of adding length to position, cannot overflow. A run of
    // length 0 passes and gives a pointer that is not null, so callers can take null as failure.
    if (length > BinaryBytesLeft(reader)) {
        reader->damaged = 1;
        return nullptr;
    }
    // The run is not copied; it belongs to the reader and must not be freed by the caller.
    const unsigned char *run = reader->bytes + reader->position;
    reader->position += length;
    return run;
}

int ReadBinaryBytes(struct binaryReader *reader, void *destination, size_t length)
{
    const unsigned char *run = ReadBinaryRun(reader, length);
    if (run == nullptr) return 0;
    if (length != 0) std::memcpy(destination, run, length);
    return 1;
}

int ReadBinaryUInt8(struct binaryReader *reader, uint8_t *value)
{
    uint64_t bits;
    if (!ReadLittleEndian(reader, 1, &bits)) return 0;
    *value = (uint8_t)bits;
    return 1;
}

int ReadBinaryUInt16(struct binaryReader *reader, uint16_t *value)
{
    uint64_t bits;
    if (!ReadLittleEndian(reader, 2, &bits)) return 0;
    *value = (uint16_t)bits;
    return 1;
}

int ReadBinaryUInt32(struct binaryReader *reader, uint32_t *value)
{
    uint64_t bits;
    if (!ReadLittleEndian(reader, 4, &bits)) return 0;
    *value = (uint32_t)bits;
    return 1;
}

int ReadBinaryInt32(struct binaryReader *reader, int32_t *value)
{
    uint32_t bits;
    // Reuses the unsigned read and reinterprets its bits, the reverse of WriteBinaryInt32.
    if (!ReadBinaryUInt32(reader, &bits)) return 0;
    *value = (int32_t)bits;
    return 1;
}

int ReadBinaryDouble(struct binaryReader *reader, double *value)
{
    uint64_t bits;
    if (!ReadLittleEndian(reader, 8, &bits)) return 0;
    std::memcpy(value, &bits, sizeof(bits));
    return 1;
}
