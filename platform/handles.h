// The handle table: every object of the window system is named by a 16-bit
// handle tagged with its kind. A freed value is not handed out again until
// the counter has gone round the whole range.
#ifndef W16_HANDLES_H
#define W16_HANDLES_H

#include <cstdint>

namespace w16 {

enum class Kind : uint8_t {
    None,
    Instance,
    Window,
    Menu,
    DC,
    Pen,
    Brush,
    Font,
    Bitmap,
    Region,
    Palette,
    Icon,
    Cursor,
    Accel,
    Drop,
};

const char* kindName(Kind k);

// Makes sure every module is initialised (stock objects, system classes, the
// program instance), in a fixed order so that handle values are the same in
// every run.
void ensureInit();

uint16_t allocHandle(Kind k, void* obj);
void freeHandle(uint16_t h);
// The object of a handle, or null when the handle is 0, free or of another kind.
void* lookupHandle(uint16_t h, Kind k);
Kind handleKind(uint16_t h);

template <class T>
T* lookup(uint16_t h, Kind k) {
    return static_cast<T*>(lookupHandle(h, k));
}

// Module resets, called by W16Reset in reverse order of initialisation.
void resetHandles();

}  // namespace w16

#endif
