// Text windows: writing with wrapping, loading and saving, clearing, the
// contents, painting and the scroll bars.
#include "kvtextwin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kvframe.h"
#include "kvgdi.h"
#include "kvlibdata.h"
#include "kvlist.h"
#include "kvutils.h"

// ---- the generic text window ----

kvGenericTextWindow::kvGenericTextWindow(kvGenericWindow* parentWindow) {
  kindId = kvKIND_TEXT_WINDOW;
  parent = parentWindow;
  font = kvStockSwissFont;
}

void kvGenericTextWindow::SetFont(kvFont* newFont) { font = newFont; }
kvFont* kvGenericTextWindow::GetFont() { return font; }

kvGenericTextWindow& kvGenericTextWindow::StreamText(const char* text) {
  WriteText(text);
  return *this;
}

kvGenericTextWindow& kvGenericTextWindow::StreamFloat(float value) {
  static char text[100];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  WriteText(text);
  return *this;
}

kvGenericTextWindow& kvGenericTextWindow::StreamReal(double value) {
  static char text[100];
  std::snprintf(text, sizeof text, "%.2lf", value);
  WriteText(text);
  return *this;
}

kvGenericTextWindow& kvGenericTextWindow::StreamInt(int16_t value) {
  static char text[100];
  std::snprintf(text, sizeof text, "%i", value);
  WriteText(text);
  return *this;
}

kvGenericTextWindow& kvGenericTextWindow::StreamLong(int32_t value) {
  static char text[100];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  WriteText(text);
  return *this;
}

kvGenericTextWindow& kvGenericTextWindow::StreamChar(char value) {
  char text[2] = {value, 0};
  WriteText(text);
  return *this;
}

// ---- the system window ----

kvSysTextWindow::kvSysTextWindow(kvSysWindow* parentSys, kvGenericWindow* object, int x, int y, int width,
                                 int height, DWORD style)
    : kvSysChildWindow(parentSys, "kvCanvasClass", object, x, y, width, height, style, nullptr) {
  lines = new kvStringList();
  lines->AddString("");
  lineCount = 1;
  currentLine = 0;
  HDC dc = GetDC(hwnd);
  HFONT font = object && object->font ? object->font->GetHandle(dc) : 0;
  HGDIOBJ previous = font ? SelectObject(dc, font) : 0;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  if (font) SelectObject(dc, previous);
  ReleaseDC(hwnd, dc);
  charWidth = static_cast<int16_t>(tm.tmAveCharWidth);
  lineHeight = static_cast<int16_t>(tm.tmHeight + tm.tmExternalLeading);
  pixelsPerUnitH = charWidth;
  pixelsPerUnitV = lineHeight;
  unitsH = 300;
  unitsV = 0;
  unitsPerPageH = 10;
  ShowScrollBar(hwnd, SB_BOTH, TRUE);
}

kvSysTextWindow::~kvSysTextWindow() {
  delete lines;
  lines = nullptr;
}

kvNode* kvSysTextWindow::LineNode(int32_t line) const {
  int32_t count = lines->Number();
  if (line < 0 || line >= count) return nullptr;
  if (line < count / 2) return lines->NodeAt(line);
  kvNode* node = lines->Tail();
  for (int32_t i = count - 1; i > line; i--) node = node->Predecessor();
  return node;
}

void kvSysTextWindow::ClearLines() {
  for (kvNode* node = lines->Head(); node; node = node->Successor()) delete[] static_cast<char*>(node->payload);
  lines->Clear();
  lines->AddString("");
  lineCount = 1;
  currentLine = 0;
}

void kvSysTextWindow::AppendLine(const char* text) { lines->AddString(text); }

void kvSysTextWindow::SetLastLine(const char* text) {
  kvNode* last = lines->Tail();
  delete[] static_cast<char*>(last->payload);
  last->payload = DuplicateString(text);
}

// Vertically a unit is a line, with 2 to spare below the last page;
// horizontally 300 characters.
void kvSysTextWindow::RefreshScrollBars(int w, int h) {
  clientWidth = static_cast<int16_t>(w);
  clientHeight = static_cast<int16_t>(h);
  int32_t page = lineHeight > 0 ? h / lineHeight : 0;
  int32_t largestV = std::max<int32_t>(0, lineCount + 2 - page);
  scrollPositionV = std::min(scrollPositionV, largestV);
  SetScrollRange(hwnd, SB_VERT, 0, ClampScrollValue(largestV), FALSE);
  SetScrollPos(hwnd, SB_VERT, ClampScrollValue(scrollPositionV), TRUE);
  int32_t largestH = LargestScrollPosition(300, charWidth, w);
  scrollPositionH = std::min(scrollPositionH, largestH);
  SetScrollRange(hwnd, SB_HORZ, 0, ClampScrollValue(largestH), FALSE);
  SetScrollPos(hwnd, SB_HORZ, ClampScrollValue(scrollPositionH), TRUE);
  unitsV = lineCount;
  unitsPerPageV = std::max<int32_t>(1, page);
  unitsPerPageH = 10;
}

namespace {

// The text colours of the window and its font, for drawing lines; the font
// selected before is given back at the end.
class LineDrawing {
 public:
  LineDrawing(HDC dc, kvFont* font) : dc_(dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    HFONT handle = font ? font->GetHandle(dc) : 0;
    if (handle) previous_ = SelectObject(dc, handle);
  }
  ~LineDrawing() {
    if (previous_) SelectObject(dc_, previous_);
  }
  LineDrawing(const LineDrawing&) = delete;
  LineDrawing& operator=(const LineDrawing&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_ = 0;
};

}  // namespace

void kvSysTextWindow::DrawLine(int32_t line, const char* text) {
  HWND handle = hwnd;
  HDC dc = GetDC(handle);
  {
    LineDrawing drawing(dc, window ? window->font : nullptr);
    TextOut(dc, charWidth * (1 - scrollPositionH), (line - scrollPositionV) * lineHeight, text,
            static_cast<int>(std::strlen(text)));
  }
  ReleaseDC(handle, dc);
}

void kvSysTextWindow::OnSize(int width, int height, int) {
  RefreshScrollBars(width, height);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Lines are drawn whole from the first one scrolled into view down to the
// last that reaches the update rectangle.
bool kvSysTextWindow::OnPaint() {
  if (!GetUpdateRect(hwnd, nullptr, FALSE)) return true;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  {
    LineDrawing drawing(dc, window ? window->font : nullptr);
    HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &ps.rcPaint, background);
    DeleteObject(background);
    int32_t height = lineHeight > 0 ? lineHeight : 1;
    int32_t end = std::min<int32_t>(lineCount, ps.rcPaint.bottom / height + scrollPositionV + 1);
    int32_t line = scrollPositionV;
    for (kvNode* node = LineNode(line); node && line < end; node = node->Successor(), line++) {
      const char* text = static_cast<const char*>(node->Payload());
      TextOut(dc, charWidth * (1 - scrollPositionH), (line - scrollPositionV) * lineHeight, text,
              static_cast<int>(std::strlen(text)));
    }
  }
  EndPaint(hwnd, &ps);
  return false;
}

// ---- the Windows text window ----

kvTextWindow::kvTextWindow() = default;

kvTextWindow::kvTextWindow(kvGenericFrame* parentFrame, int x, int y, int width, int height, int32_t style,
                           const char*)
    : kvGenericTextWindow(parentFrame) {
  windowKind = kvWINDOW_OWN;
  DWORD windowStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL;
  if (style & kvTEXT_WINDOW_BORDER) windowStyle |= WS_BORDER;
  sysWindow = new kvSysTextWindow(parentFrame ? parentFrame->sysWindow : nullptr, this, x, y, width, height,
                                  windowStyle);
  if (parentFrame) parentFrame->AddChild(this);
}

kvTextWindow::~kvTextWindow() {
  delete[] fileName;
  fileName = nullptr;
}

kvSysTextWindow* kvTextWindow::Lines() const { return static_cast<kvSysTextWindow*>(sysWindow); }

// The size handler run by moving may delete the text window (or its frame).
void kvTextWindow::SetSize(int x, int y, int width, int height) {
  KeepUnchanged(&x, &y, &width, &height);
  if (sysWindow && !WindowOutlives(this, [&] { MoveWindow(sysWindow->hwnd, x, y, width, height, TRUE); })) return;
  OnSize(width, height);
}

// Works on a private copy in the scratch buffer: a line ends at a newline
// (which is consumed) or when it holds 491 characters (the next character
// begins the next line). Only the line changed is drawn; a new line keeps
// the newest line in view once output has reached the bottom.
void kvTextWindow::WriteText(const char* text) {
  kvSysTextWindow* s = Lines();
  if (!s || !text) return;
  const std::string copy(text);
  const size_t n = copy.size();
  size_t i = 0;
  char* buffer = ScratchBuffer();
  bool done = false;
  while (!done) {
    const char* current = static_cast<const char*>(s->lines->Tail()->Payload());
    size_t length = std::min(std::strlen(current), kvSCRATCH_SIZE - kvTEXT_LINE_LIMIT - 1);
    std::memcpy(buffer, current, length);
    size_t added = 0;
    bool lineBreak = false;
    for (;;) {
      if (i == n) {
        done = true;
        break;
      }
      char c = copy[i];
      if (c == '\n' || length + added > kvTEXT_LINE_LIMIT - 1) {
        lineBreak = true;
        if (c == '\n') i++;
        break;
      }
      buffer[length + added] = c;
      i++;
      added++;
    }
    buffer[length + added] = 0;
    s->SetLastLine(buffer);
    s->DrawLine(s->currentLine, buffer);
    if (!lineBreak) continue;
    int32_t drawnAt = (s->currentLine - s->scrollPositionV) * s->lineHeight;
    s->currentLine++;
    s->lineCount++;
    s->AppendLine("");
    RECT client{};
    GetClientRect(s->hwnd, &client);
    s->RefreshScrollBars(client.right, client.bottom);
    if (drawnAt >= s->clientHeight - s->lineHeight) s->OnVScroll(SB_BOTTOM, 0, 0);
  }
}

void kvTextWindow::Clear() {
  kvSysTextWindow* s = Lines();
  if (!s) return;
  s->ClearLines();
  RECT client{};
  GetClientRect(s->hwnd, &client);
  s->RefreshScrollBars(client.right, client.bottom);
  InvalidateRect(s->hwnd, nullptr, TRUE);
}

void kvTextWindow::DiscardEdits() { Clear(); }

int16_t kvTextWindow::Modified() { return 0; }

// A line read stops at a newline (a carriage return before it is dropped,
// as a text-mode read would) or after 499 characters. The read runs until
// the end of the file is seen, so a file that ends with a newline also
// shows the empty line after it. A file that opens but cannot be read (a
// directory) leaves the window cleared and is reported as not loaded.
int16_t kvTextWindow::LoadFile(const char* name) {
  kvSysTextWindow* s = Lines();
  if (!s || !name || !FileIsReadable(name)) return 0;
  char* copy = DuplicateString(name);
  delete[] fileName;
  fileName = copy;
  Clear();
  std::FILE* file = std::fopen(fileName, "r");
  if (!file) return 0;
  char line[kvTEXT_FILE_LINE_LIMIT + 1];
  bool unreadable = false;
  while (!std::feof(file)) {
    line[0] = 0;
    if (!std::fgets(line, sizeof line, file) && std::ferror(file)) {
      unreadable = true;
      break;
    }
    size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') {
      line[--length] = 0;
    } else if (length > 0 && line[length - 1] == '\r') {
      // The read filled the buffer just before the newline of a CRLF pair,
      // which a text-mode read takes as one character: end the line here.
      int next = std::fgetc(file);
      if (next != '\n' && next != EOF) std::ungetc(next, file);
    }
    if (length > 0 && line[length - 1] == '\r') line[--length] = 0;
    s->AppendLine(line);
  }
  std::fclose(file);
  if (unreadable) {
    Clear();
    return 0;
  }
  s->lineCount = s->lines->Number();
  s->currentLine = s->lineCount - 1;
  RECT client{};
  GetClientRect(s->hwnd, &client);
  s->RefreshScrollBars(client.right, client.bottom);
  InvalidateRect(s->hwnd, nullptr, TRUE);
  UpdateWindow(s->hwnd);
  return 1;
}

// A file that could not be written completely is reported as not saved.
int16_t kvTextWindow::SaveFile(const char* name) {
  kvSysTextWindow* s = Lines();
  const char* target = name ? name : fileName;
  if (!s || !target) return 0;
  char* copy = DuplicateString(target);
  delete[] fileName;
  fileName = copy;
  std::FILE* file = std::fopen(fileName, "w");
  if (!file) return 0;
  bool written = true;
  for (kvNode* node = s->lines->Head(); node && written; node = node->Successor())
    written = std::fputs(static_cast<const char*>(node->Payload()), file) >= 0 && std::fputc('\n', file) != EOF;
  written = std::fflush(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  return written ? 1 : 0;
}

char* kvTextWindow::GetContents() {
  kvSysTextWindow* s = Lines();
  size_t total = 0;
  if (s)
    for (kvNode* node = s->lines->Head(); node; node = node->Successor())
      total += std::strlen(static_cast<const char*>(node->Payload())) + 1;
  char* contents = new char[total + 1];
  char* at = contents;
  if (s)
    for (kvNode* node = s->lines->Head(); node; node = node->Successor()) {
      size_t length = std::strlen(static_cast<const char*>(node->Payload()));
      std::memcpy(at, node->Payload(), length);
      at += length;
      *at++ = '\n';
    }
  *at = 0;
  return contents;
}

void kvTextWindow::SetStoredPointer(void* pointer) { storedPointer = pointer; }
void kvTextWindow::Reserved9() {}
void* kvTextWindow::GetStoredPointer() { return storedPointer; }
int32_t kvTextWindow::Reserved11() { return 0; }
int32_t kvTextWindow::Reserved12(int32_t, int32_t) { return 0; }
void kvTextWindow::Reserved13(int32_t, int32_t) {}

int32_t kvTextWindow::GetNumberOfLines() {
  kvSysTextWindow* s = Lines();
  return s ? s->lines->Number() : 0;
}

void kvTextWindow::Reserved15(int32_t) {}

int32_t kvTextWindow::GetLineLength(int32_t line) {
  kvSysTextWindow* s = Lines();
  kvNode* node = s ? s->LineNode(line) : nullptr;
  return node ? static_cast<int32_t>(std::strlen(static_cast<const char*>(node->Payload()))) : -1;
}

int32_t kvTextWindow::GetLineText(int32_t line, char* buffer) {
  kvSysTextWindow* s = Lines();
  kvNode* node = s ? s->LineNode(line) : nullptr;
  if (!node) {
    if (buffer) buffer[0] = 0;
    return -1;
  }
  const char* text = static_cast<const char*>(node->Payload());
  if (buffer) std::strcpy(buffer, text);
  return static_cast<int32_t>(std::strlen(text));
}

void kvTextWindow::Reserved18(int32_t, int32_t, int32_t) {}
void kvTextWindow::Reserved19(int32_t, int32_t) {}
void kvTextWindow::Reserved20(int32_t, int32_t) {}
void kvTextWindow::Reserved21(int16_t) {}
