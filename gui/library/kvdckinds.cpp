// Canvas, memory and printer device contexts: their construction and
// initial drawing state, and the selection of bitmaps into memory device
// contexts.
#include "kvdckinds.h"

#include "commdlg.h"
#include "kvcanvas.h"
#include "kvgdi.h"
#include "kvsyswin.h"
#include "kvutils.h"

namespace {

// The drawing state every kind of device context starts from: the stock
// white background brush (stored, not applied) and black text.
void SetInitialState(kvDC* dc) {
  dc->ok = 1;
  dc->logicalFunction = -1;
  dc->font = nullptr;
  dc->backgroundBrush = kvStockWhiteBrush;
  if (kvStockBlack) dc->textForeground = *kvStockBlack;
}

}  // namespace

kvGenericCanvasDC::kvGenericCanvasDC() = default;
kvGenericCanvasDC::kvGenericCanvasDC(kvCanvas*) {}

kvCanvasDC::kvCanvasDC(kvCanvas* drawnOn) {
  SetInitialState(this);
  canvas = drawnOn;
  BeginDrawing();
  SetMapMode(kvMM_PIXELS);
  EndDrawing();
  SetBrush(kvStockWhiteBrush);
  SetPen(kvStockBlackPen);
}

kvCanvasDC::kvCanvasDC() { SetInitialState(this); }

// The handle stays in the text mapping until a mapping mode is set.
kvMemoryDC::kvMemoryDC() {
  handle = CreateCompatibleDC(0);
  ok = handle != 0;
  SetBrush(kvStockWhiteBrush);
  SetPen(kvStockBlackPen);
}

kvMemoryDC::kvMemoryDC(kvGenericDC* compatibleWith) {
  auto* other = dynamic_cast<kvDC*>(compatibleWith);
  HDC otherHandle = other ? other->AcquireHandle() : 0;
  handle = CreateCompatibleDC(otherHandle);
  if (other) other->ReleaseHandle(otherHandle);
  ok = handle != 0;
  SetBrush(kvStockWhiteBrush);
  SetPen(kvStockBlackPen);
}

void kvMemoryDC::SelectObject(kvBitmap* bitmap) {
  selectedBitmap = bitmap;
  HGDIOBJ previous = ::SelectObject(handle, bitmap ? bitmap->handle : 0);
  if (!previous)
    FatalError("Error in kvMemoryDC::SelectObject\nBitmap may not be loaded, or may be selected in another "
               "kvMemoryDC.\nDelete the first kvMemoryDC to deselect bitmap.",
               "Kovalt Fatal Error");
  if (!displacedBitmap) displacedBitmap = previous;
}

// Either the print dialog chooses the printer (when a name is missing) or
// CreateDC opens the one named. The drawing state is set only for a
// printer that was chosen: a cancelled dialog leaves a device context that
// can only be asked Ok() and deleted.
kvPrinterDC::kvPrinterDC(const char* driver, const char* device, const char* output, int16_t) {
  outputName = DuplicateString(output);
  if (!driver || !device || !output) {
    PRINTDLG dialog{};
    dialog.lStructSize = W16_SIZEOF_PRINTDLG;
    dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
    dialog.nCopies = 1;
    if (!PrintDlg(&dialog)) {
      ok = 0;
      return;
    }
    handle = dialog.hDC;
  } else {
    handle = CreateDC(driver, device, output, nullptr);
  }
  ok = handle != 0;
  if (handle) SetMapMode(kvMM_PIXELS);
  minX = minY = kvEMPTY_BOX_MIN;
  maxX = maxY = kvEMPTY_BOX_MAX;
  logicalFunction = -1;
  pen = nullptr;
  brush = nullptr;
  backgroundBrush = kvStockWhiteBrush;
  if (kvStockBlack) textForeground = *kvStockBlack;
  SetBrush(kvStockBlackBrush);
  SetPen(kvStockBlackPen);
}
