/* atombin.h: the atom-table section of binary files, shared by binary
   images and binary instance files: the needed marks of the atoms, the
   image index a needed atom has while the atoms are numbered, writing the
   needed atoms of the five tables, and reading a section back into arrays
   from index to atom. */
#ifndef ATOMBIN_H
#define ATOMBIN_H

#include <stdint.h>
#include <stdio.h>

#include "binio.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The index a fuzzy value without a name gives for its name. */
#define NO_ATOM_INDEX 0xFFFFFFFFu

/* The atoms of a section read back, by index, one array per table (null
   for a table of count 0). Each atom is counted up while it is in an array,
   so that nothing frees it while the records that use it are built. */
struct atomTableArrays {
    SYMBOL_HN **symbols;
    uint32_t symbolCount;
    FLOAT_HN **floats;
    uint32_t floatCount;
    INTEGER_HN **integers;
    uint32_t integerCount;
    BITMAP_HN **bitMaps;
    uint32_t bitMapCount;
    FUZZY_VALUE_HN **fuzzyValues;
    uint32_t fuzzyValueCount;
};

/* A writer: ResetAtomNeededMarks, mark what its records refer to,
   NumberAtomsForImage(0), WriteAtomTables, then its records with the
   indexes of AtomImageIndex, and RestoreAtomBuckets before it returns. */
void ResetAtomNeededMarks(void);
/* Marks the atom of a value of the type as needed: symbols, strings,
   instance names and global variable names, floats, integers, bit maps
   (also of the types whose values are bit maps), and fuzzy values with the
   symbol that names them. Other types have no atom. */
void MarkAtomNeeded(int type, void *value);
/* 1 when every needed atom fits its fields in the section: bit maps of at
   most 255 bytes, fuzzy values of at most 65535 points. */
int NeededAtomsFitSection(void);
/* The index of a needed atom while the atoms are numbered. */
uint32_t AtomImageIndex(int type, void *value);
void WriteAtomTables(FILE *file);

/* A reader: ReadAtomTables after the file's header, the records' indexes
   through the arrays, then FreeAtomTableArrays. Both reads give 0 for a
   section that is short or damaged (counts the file cannot hold, texts
   without their terminator, a fuzzy value's name index out of range);
   CheckAtomTables only checks the section and gives its counts, making no
   atom, and ReadAtomTables makes nothing unless the whole section is
   sound. */
int CheckAtomTables(struct binaryReader *reader, struct atomTableArrays *counts);
int ReadAtomTables(struct binaryReader *reader, struct atomTableArrays *arrays);
void FreeAtomTableArrays(struct atomTableArrays *arrays);

#ifdef __cplusplus
}
#endif

#endif
