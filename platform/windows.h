// The umbrella header of the 16-bit window system interface: KERNEL, USER,
// GDI, menus and the system controls.
#ifndef W16_WINDOWS_H
#define W16_WINDOWS_H

#include "w16types.h"
#include "kernel.h"
#include "user.h"
#include "gdi.h"
#include "menus.h"
#include "controls.h"

#endif
