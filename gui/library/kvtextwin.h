// Text windows: scrolling, read-only windows that show a list of lines and
// grow at the bottom as text is written to them, with loading from and
// saving to files and stream-style output. Writing draws only the line it
// changed and appends at the end, so its cost does not grow with the number
// of lines shown.
#pragma once

#include <cstdint>

#include "kvchildwin.h"
#include "kvwindow.h"

class kvFont;
class kvGenericFrame;
class kvNode;
class kvStringList;

// Text window style bits.
enum : int32_t { kvTEXT_WINDOW_BORDER = 64 };

class kvGenericTextWindow : public kvWindow {
 public:
  // The font is the stock Swiss font.
  explicit kvGenericTextWindow(kvGenericWindow* parent = nullptr);

  // 1 when the file was read; 0 for a null name or a file that cannot be
  // read.
  virtual int16_t LoadFile(const char* fileName) = 0;
  // Writes to the given name, or the one last loaded or saved when null; 1
  // when every line was written.
  virtual int16_t SaveFile(const char* fileName) = 0;
  // Text without a newline extends the last line; a newline ends it; lines
  // wrap after 491 characters.
  virtual void WriteText(const char* text) = 0;
  virtual void Clear() = 0;
  virtual void DiscardEdits() = 0;
  virtual int16_t Modified() = 0;
  // A new text (free it with delete[]): every line followed by a newline.
  virtual char* GetContents() = 0;
  virtual void SetStoredPointer(void* pointer) = 0;
  // Slots of an editing interface that a read-only window does not have.
  virtual void Reserved9() = 0;
  virtual void* GetStoredPointer() = 0;
  virtual int32_t Reserved11() = 0;
  virtual int32_t Reserved12(int32_t a, int32_t b) = 0;
  virtual void Reserved13(int32_t a, int32_t b) = 0;
  virtual int32_t GetNumberOfLines() = 0;
  virtual void Reserved15(int32_t a) = 0;
  // The length of a line (from 0), or -1 when there is none.
  virtual int32_t GetLineLength(int32_t line) = 0;
  // Copies the line into the buffer and returns its length; a missing line
  // gives the empty text and -1.
  virtual int32_t GetLineText(int32_t line, char* buffer) = 0;
  virtual void Reserved18(int32_t a, int32_t b, int32_t c) = 0;
  virtual void Reserved19(int32_t a, int32_t b) = 0;
  virtual void Reserved20(int32_t a, int32_t b) = 0;
  virtual void Reserved21(int16_t a) = 0;
  virtual void SetFont(kvFont* font);
  virtual kvFont* GetFont();

  // Stream-style output through WriteText; each returns the window so that
  // calls chain.
  kvGenericTextWindow& StreamText(const char* text);
  kvGenericTextWindow& StreamFloat(float value);   // "%.2f"
  kvGenericTextWindow& StreamReal(double value);   // "%.2lf"
  kvGenericTextWindow& StreamInt(int16_t value);   // "%i"
  kvGenericTextWindow& StreamLong(int32_t value);  // "%ld"
  kvGenericTextWindow& StreamChar(char value);

  char* fileName = nullptr;
  void* storedPointer = nullptr;
};

class kvSysTextWindow;

class kvTextWindow : public kvGenericTextWindow {
 public:
  // A text window without a window.
  kvTextWindow();
  // Made in the parent frame's window; the name is not kept.
  kvTextWindow(kvGenericFrame* parent, int x, int y, int width, int height, int32_t style = 0,
               const char* name = nullptr);
  ~kvTextWindow() override;

  // -1 keeps a value; OnSize is called whether or not the window exists.
  void SetSize(int x, int y, int width, int height) override;

  int16_t LoadFile(const char* fileName) override;
  int16_t SaveFile(const char* fileName) override;
  void WriteText(const char* text) override;
  void Clear() override;
  void DiscardEdits() override;
  int16_t Modified() override;
  char* GetContents() override;
  void SetStoredPointer(void* pointer) override;
  void Reserved9() override;
  void* GetStoredPointer() override;
  int32_t Reserved11() override;
  int32_t Reserved12(int32_t a, int32_t b) override;
  void Reserved13(int32_t a, int32_t b) override;
  int32_t GetNumberOfLines() override;
  void Reserved15(int32_t a) override;
  int32_t GetLineLength(int32_t line) override;
  int32_t GetLineText(int32_t line, char* buffer) override;
  void Reserved18(int32_t a, int32_t b, int32_t c) override;
  void Reserved19(int32_t a, int32_t b) override;
  void Reserved20(int32_t a, int32_t b) override;
  void Reserved21(int16_t a) override;

 private:
  kvSysTextWindow* Lines() const;
};

// The text window's system window: the lines, the current (last) line and
// the metrics of the font, with the scroll model of the child window (a
// unit per character horizontally, per line vertically).
class kvSysTextWindow : public kvSysChildWindow {
 public:
  kvSysTextWindow(kvSysWindow* parent, kvGenericWindow* window, int x, int y, int width, int height, DWORD style);
  // Destroys the line list.
  ~kvSysTextWindow() override;

  // Draws the lines inside the update rectangle.
  bool OnPaint() override;
  void OnSize(int width, int height, int sizeType) override;

  // The scroll ranges, positions and pages for a client area of w by h.
  void RefreshScrollBars(int w, int h);
  // Draws one line of text at once, outside painting.
  void DrawLine(int32_t line, const char* text);
  // Leaves one empty line.
  void ClearLines();
  void AppendLine(const char* text);
  // Replaces the text of the last line.
  void SetLastLine(const char* text);
  // The node of a line (from 0), walking from the nearer end; null when
  // there is no such line.
  kvNode* LineNode(int32_t line) const;

  kvStringList* lines = nullptr;
  int32_t lineCount = 1;
  int32_t currentLine = 0;
  int16_t charWidth = 8;
  int16_t lineHeight = 16;
  int16_t clientWidth = 0;
  int16_t clientHeight = 0;
};

// Characters a line holds; longer output wraps onto the next line.
constexpr int kvTEXT_LINE_LIMIT = 491;
// Characters a line read from a file holds; the rest becomes the next line.
constexpr int kvTEXT_FILE_LINE_LIMIT = 499;
