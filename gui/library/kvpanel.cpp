// Panels: the layout of items, fonts and colours for new items, the default
// item, and the panel's system window.
#include "kvpanel.h"

#include <algorithm>

#include "kvevent.h"
#include "kvframe.h"
#include "kvlist.h"

// ---- the generic panel ----

kvGenericPanel::kvGenericPanel() { kindId = kvKIND_PANEL; }

// Records the parent only; joining its list of children is left to the kvPanel constructors, which
// call AddChild themselves.
kvGenericPanel::kvGenericPanel(kvGenericWindow* parentWindow) : kvGenericPanel() { parent = parentWindow; }

void kvGenericPanel::SetLabelPosition(int16_t position) { labelPosition = position; }
void kvGenericPanel::SetButtonFont(kvFont* f) { buttonFont = f; }
void kvGenericPanel::SetLabelFont(kvFont* f) { labelFont = f; }
void kvGenericPanel::SetColour3(kvColour* colour) { colour3 = colour; }
void kvGenericPanel::SetColour2(kvColour* colour) { colour2 = colour; }
void kvGenericPanel::SetColour1(kvColour* colour) { colour1 = colour; }
kvFont* kvGenericPanel::GetLabelFont() { return labelFont; }
kvFont* kvGenericPanel::GetButtonFont() { return buttonFont; }
kvColour* kvGenericPanel::GetColour1() { return colour1; }
kvColour* kvGenericPanel::GetColour2() { return colour2; }
kvColour* kvGenericPanel::GetColour3() { return colour3; }
kvGenericItem* kvGenericPanel::GetDefaultItem() { return defaultItem; }

// The argument is ignored: whichever item asks, the panel's own default item gets the command. The
// event lives on the stack, so it is valid only while Command runs.
void kvGenericPanel::OnDefaultAction(kvGenericItem*) {
  if (!defaultItem) return;
  kvCommandEvent event(kvEVENT_BUTTON_COMMAND);
  defaultItem->Command(&event);
}

kvGenericWindow* kvGenericPanel::GetChildAt(int index) {
  kvNode* node = children ? children->NodeAt(index) : nullptr;
  return node ? static_cast<kvGenericWindow*>(node->Payload()) : nullptr;
}

// Clearing marginsFixed lets the next AddChild take the margins from the spacing again. The
// cursor's 4 is provisional too, since AddChild replaces it with the spacing before a child is
// placed.
void kvGenericPanel::ResetLayout() {
  newLinePending = 0;
  labelPosition = kvHORIZONTAL;
  horizontalSpacing = verticalSpacing = 8;
  horizontalGap = verticalGap = 8;
  leftMargin = topMargin = 8;
  marginsFixed = 0;
  cursorX = cursorY = 4;
  extentWidth = extentHeight = rowHeight = 0;
  lastItem = nullptr;
}

// ---- the Windows panel ----

namespace {

// Only the border bit is looked at; other style bits have no effect on the window.
DWORD PanelWindowStyle(int32_t style) {
  DWORD windowStyle = WS_CHILD | WS_VISIBLE;
  if (style & kvPANEL_BORDER) windowStyle |= WS_BORDER;
  return windowStyle;
}

}  // namespace

kvPanel::kvPanel() = default;

kvPanel::kvPanel(kvGenericFrame* parentFrame, int x, int y, int width, int height, int32_t style, const char*)
    : kvGenericPanel(parentFrame) {
  if (!parentFrame) return;
  windowKind = kvWINDOW_OWN;
  sysWindow = new kvSysPanel(parentFrame->GetSysWindow(), "kvPanelClass", this, x, y, width, height,
                             PanelWindowStyle(style));
  parentFrame->AddChild(this);
}

kvPanel::kvPanel(kvPanel* parentPanel, int x, int y, int width, int height, int32_t style)
    : kvGenericPanel(parentPanel) {
  if (!parentPanel) return;
  // This must come before GetValidPosition: it accounts for the parent's previous item and starts
  // a requested row, so the cursor read below is already the place for this panel.
  parentPanel->AddChild(this);
  leftMargin = horizontalSpacing;
  topMargin = verticalSpacing;
  labelFont = parentPanel->GetLabelFont();
  buttonFont = parentPanel->GetButtonFont();
  // The fields are set directly because the colour setters of this class do nothing.
  colour1 = parentPanel->GetColour1();
  colour2 = parentPanel->GetColour2();
  colour3 = parentPanel->GetColour3();
  parentPanel->GetValidPosition(&x, &y);
  windowKind = kvWINDOW_OWN;
  sysWindow = new kvSysPanel(parentPanel->GetSysWindow(), "kvPanelClass", this, x, y, width, height,
                             PanelWindowStyle(style));
  // Done once the window exists, because the parent's next AdvanceCursor asks this panel for its
  // size and position.
  parentPanel->SetLastItem(this);
}

// The items go while the panel is whole, before its window and layout
// state (their destructors reset the layout).
kvPanel::~kvPanel() {
  BeginDeletion();
  DeleteChildren();
  // A nested panel placed last is not an item, whose destructor would have
  // reset the parent's layout; the parent forgets it here.
  if (auto* outer = dynamic_cast<kvGenericPanel*>(parent); outer && outer->lastItem == this)
    outer->lastItem = nullptr;
}

void kvPanel::SetColour3(kvColour*) {}
void kvPanel::SetColour2(kvColour*) {}
void kvPanel::SetColour1(kvColour*) {}

// The size handler run by moving may delete the panel (or its frame).
void kvPanel::SetSize(int x, int y, int width, int height) {
  KeepUnchanged(&x, &y, &width, &height);
  if (sysWindow && sysWindow->hwnd &&
      !WindowOutlives(this, [&] { MoveWindow(sysWindow->hwnd, x, y, width, height, TRUE); }))
    return;
  OnSize(width, height);
}

void kvPanel::Enable(bool enable) {
  if (sysWindow && sysWindow->hwnd) EnableWindow(sysWindow->hwnd, enable);
}

void kvPanel::Fit() {
  AdvanceCursor();
  // The extent is measured from the panel's origin, so it already holds the left and top margins;
  // adding them once more leaves equal room at the right and bottom. One item of 100 by 20 at (8,
  // 8) gives an extent of 108 by 28 and, with margins of 8, a client area of 116 by 36.
  SetClientSize(extentWidth + leftMargin, extentHeight + topMargin);
}

void kvPanel::Centre(int direction) {
  if (!parent) return;
  int parentWidth = 0, parentHeight = 0, width = 0, height = 0;
  parent->GetClientSize(&parentWidth, &parentHeight);
  GetSize(&width, &height);
  // An axis whose bit is not set stays at -1, which SetSize takes as unchanged.
  int x = -1, y = -1;
  if (direction & 1) x = (parentWidth - width) / 2;
  if (direction & 2) y = (parentHeight - height) / 2;
  SetSize(x, y, -1, -1);
}

void kvPanel::AddChild(kvGenericWindow* child) {
  if (!marginsFixed) {
    leftMargin = horizontalSpacing;
    topMargin = verticalSpacing;
    marginsFixed = 1;
  }
  // These values last only when no item is waiting to be accounted; otherwise AdvanceCursor
  // overwrites them with a place beside that item.
  cursorX = horizontalSpacing;
  cursorY = verticalSpacing;
  AdvanceCursor();
  // Reset after the cursor has moved, so a gap given to NewLine counts for one row only.
  horizontalGap = horizontalSpacing;
  verticalGap = verticalSpacing;
  kvGenericPanel::AddChild(child);
}

// With gaps of 8, an item of 100 by 20 at (8, 8) moves the cursor to (116, 8). If a row was
// requested, the cursor goes on to the left margin and to y = 8 + 8 + 20 = 36.
void kvPanel::AdvanceCursor() {
  if (lastItem) {
    int x = 0, y = 0, width = 0, height = 0;
    lastItem->GetSize(&width, &height);
    lastItem->GetPosition(&x, &y);
    extentWidth = std::max(extentWidth, x + width);
    extentHeight = std::max(extentHeight, y + height);
    rowHeight = std::max(rowHeight, height);
    cursorX = x + width + horizontalGap;
    cursorY = y;
    // Forgotten once accounted, so that a Fit followed by another AddChild does not count it
    // twice.
    lastItem = nullptr;
  }
  if (newLinePending) {
    cursorX = leftMargin;
    // The height of the tallest item in the finished row is needed here, so it is cleared only
    // afterwards.
    cursorY += verticalGap + rowHeight;
    rowHeight = 0;
    newLinePending = 0;
  }
}

// The first request replaces the gap and later ones add to it: two calls with 8 leave 16 pixels
// between the rows. Nothing moves until AdvanceCursor runs.
void kvPanel::NewLine(int pixels) {
  if (newLinePending) {
    verticalGap += pixels;
  } else {
    verticalGap = pixels;
  }
  newLinePending = 1;
}

void kvPanel::NewLine() { NewLine(verticalSpacing); }

void kvPanel::Tab(int pixels) {
  cursorX += pixels;
  extentWidth = std::max(extentWidth, cursorX);
}

void kvPanel::Tab() { Tab(horizontalSpacing); }

void kvPanel::GetCursor(int* x, int* y) {
  if (x) *x = cursorX;
  if (y) *y = cursorY;
}

void kvPanel::SetHorizontalSpacing(int spacing) {
  horizontalSpacing = spacing;
  horizontalGap = spacing;
}

int kvPanel::GetHorizontalSpacing() { return horizontalSpacing; }

// Also replaces the gap of a row already requested: NewLine(20) followed by a spacing of 5 starts
// that row 5 pixels down. Margins already fixed by a first child stay as they are.
void kvPanel::SetVerticalSpacing(int spacing) {
  verticalSpacing = spacing;
  verticalGap = spacing;
}

int kvPanel::GetVerticalSpacing() { return verticalSpacing; }

// Replaces the waiting item without accounting for it, so AddChild has to run for the new item
// first.
void kvPanel::SetLastItem(kvGenericWindow* item) { lastItem = item; }

// Each axis is decided by itself, and a null pointer skips its axis. The cursor is current only
// after AddChild.
void kvPanel::GetValidPosition(int* x, int* y) {
  if (x && *x < 0) *x = cursorX;
  if (y && *y < 0) *y = cursorY;
}

// ---- the panel's system window ----

kvSysPanel::kvSysPanel(kvSysWindow* parentSys, const char* className, kvGenericWindow* object, int x, int y,
                       int width, int height, DWORD style)
    : kvSysChildWindow(parentSys, className, object, x, y, width, height, style, nullptr) {}

bool EraseWithBackgroundBrush(kvSysWindow* sysWindow, HDC dc) {
  if (!sysWindow->backgroundBrush) return false;
  RECT client{};
  GetClientRect(sysWindow->hwnd, &client);
  // GetClientRect answers in pixels while FillRect takes logical units; the two agree in MM_TEXT.
  // The caller's mapping mode is put back afterwards.
  int previousMode = SetMapMode(dc, MM_TEXT);
  FillRect(dc, &client, sysWindow->backgroundBrush);
  SetMapMode(dc, previousMode);
  return true;
}

bool kvSysPanel::EraseBackground(HDC dc) { return EraseWithBackgroundBrush(this, dc); }

// True means that the dialog manager has handled the message, which must then not be translated or
// dispatched again.
bool kvSysPanel::PreTranslate(MSG* message) { return hwnd && IsDialogMessage(hwnd, message); }
