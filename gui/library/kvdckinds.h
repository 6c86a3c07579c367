// The kinds of Windows device context: the canvas device context, which
// draws on its canvas's window through a borrowed handle; the memory device
// context, which owns a handle compatible with the screen or with another
// device context and draws into the bitmap selected into it; and the printer
// device context, which owns a printer handle made from a driver and device
// name or chosen in the print dialog. All keep kind 21.
#pragma once

#include <cstdint>

#include "kvdc.h"

class kvBitmap;
class kvCanvas;

class kvGenericCanvasDC : public kvDC {
 public:
  kvGenericCanvasDC();
  explicit kvGenericCanvasDC(kvCanvas* canvas);
};

class kvCanvasDC : public kvGenericCanvasDC {
 public:
  // Draws with the stock black pen and fills with the stock white brush;
  // the window's handle is put into the pixel mapping.
  explicit kvCanvasDC(kvCanvas* canvas);
  // The same state without a canvas; nothing is selected.
  kvCanvasDC();
};

class kvGenericMemoryDC : public kvCanvasDC {
 public:
  kvGenericMemoryDC() = default;
  // Selects the bitmap that drawing lands on.
  virtual void SelectObject(kvBitmap* bitmap) = 0;
};

class kvMemoryDC : public kvGenericMemoryDC {
 public:
  // Compatible with the screen.
  kvMemoryDC();
  // Compatible with the other device context's handle.
  explicit kvMemoryDC(kvGenericDC* compatibleWith);

  // A bitmap that cannot be selected (not loaded, or selected in another
  // memory device context) ends the program.
  void SelectObject(kvBitmap* bitmap) override;
};

class kvPrinterDC : public kvDC {
 public:
  // Without a driver, device or output name the print dialog chooses the
  // printer; a cancelled dialog or a printer that cannot be opened leaves
  // the device context not usable (Ok() false). The flag is not used.
  kvPrinterDC(const char* driver, const char* device, const char* output, int16_t flag);
};
