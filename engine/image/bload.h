/* bload.h: binary construct images: whether one is in effect. */
#ifndef BLOAD_H
#define BLOAD_H

#ifdef __cplusplus
extern "C" {
#endif

int BinaryImageLoaded(void);
void PrintBinaryLoadInEffectError(const char *kind);

#ifdef __cplusplus
}
#endif

#endif
