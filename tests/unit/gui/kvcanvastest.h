// Test helpers for drawing: a shown frame holding one canvas of 200 by 100
// pixels (no border), and the primitives its window received, in the
// printed form of the display list.
#pragma once

#include <string>
#include <vector>

#include "displaylist.h"
#include "kvcanvas.h"
#include "kvdckinds.h"
#include "kvwintest.h"

class CanvasTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    frame = new NotingFrame(nullptr, "Drawing", 10, 10, 400, 300);
    frame->Show(true);
    canvas = new kvCanvas(frame, 0, 0, 200, 100);
    dc = canvas->GetDC();
    RunInput();
    Ops();
  }
  void TearDown() override {
    delete frame;
    LibraryTest::TearDown();
  }
  HWND CanvasHandle() const { return canvas->GetSysWindow()->hwnd; }
  // The primitives drawn on the canvas since the last look.
  std::vector<std::string> Ops() {
    std::vector<std::string> ops;
    if (const w16::DisplayList* list = w16::GetDisplayList(CanvasHandle()))
      for (const w16::DrawOp& op : list->ops) ops.push_back(w16::formatOp(op));
    w16::ClearDisplayList(CanvasHandle());
    return ops;
  }
  // The canvas window's own (private) handle, which keeps its state.
  HDC WindowHandle() {
    HDC h = GetDC(CanvasHandle());
    ReleaseDC(CanvasHandle(), h);
    return h;
  }

  NotingFrame* frame = nullptr;
  kvCanvas* canvas = nullptr;
  kvCanvasDC* dc = nullptr;
};

inline const std::string kBlackPen = "pen=solid/1/#000000";
inline const std::string kWhiteBrush = "brush=solid/#ffffff";
