/* bload.h: binary construct images: whether one is in effect, the bsave and
   bload commands, and the image items of the construct kinds. */
#ifndef BLOAD_H
#define BLOAD_H

#ifdef __cplusplus
extern "C" {
#endif

int BinaryImageLoaded(void);
void PrintBinaryLoadInEffectError(const char *kind);

/* The bsave and bload commands. */
int BsaveCommand(void);
int BloadCommand(void);

/* The binary-image items of the construct kinds, registered by their
   set-ups. */
void RegisterDefmoduleBinaryItem(void);
void RegisterDefgenericBinaryItem(void);
void RegisterDeffunctionBinaryItem(void);
void RegisterDefglobalBinaryItem(void);

#ifdef __cplusplus
}
#endif

#endif
