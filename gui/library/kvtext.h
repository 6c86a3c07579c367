// Text items: a one-line edit field and a multi-line, scrolling edit field,
// each with an optional label window. The multi-line text is a kind of
// one-line text at both levels. The edit control holds the value; the item
// keeps no copy.
#pragma once

#include <cstdint>

#include "kvitem.h"

class kvGenericText : public kvItem {
 public:
  kvGenericText();
  kvGenericText(kvGenericPanel* panel, kvCommandFunction function);

  // Puts the event's text into the field, then processes the command.
  int16_t Command(kvCommandEvent* event) override;
  int16_t ProcessCommand(kvCommandEvent* event) override;
  // The text in the scratch buffer.
  virtual char* GetValue() = 0;
  virtual void SetValue(const char* text) = 0;
};

class kvText : public kvGenericText {
 public:
  kvText();
  // A negative width is computed from the default value (and the label
  // beside the field); without a value the field is 200 wide. The style
  // bit kvDIGIT_WIDTH_LABEL measures the label and the value as '0'
  // characters. The name is not kept.
  kvText(kvGenericPanel* panel, kvCommandFunction function, const char* label, const char* value, int x = -1,
         int y = -1, int width = -1, int height = -1, int32_t style = 0, const char* name = nullptr);
  // Destroys the label window.
  ~kvText() override;

  // The field and the label window together.
  void GetSize(int* width, int* height) override;
  void GetPosition(int* x, int* y) override;
  void SetSize(int x, int y, int width, int height) override;
  // Moves the label and the field without resizing them.
  void Centre(int direction) override;
  void SetFocus() override;
  // The label window's text (at most 299 characters) in the scratch
  // buffer; null without a label.
  char* GetLabel() override;
  // Resizes the label window to the text; nothing without a label.
  void SetLabel(const char* text) override;
  // Every notification of the field is a command with its current text.
  int16_t HandleItemCommand(int16_t notification, int16_t id) override;
  void SetColour1(kvColour* colour) override;
  void SetColour2(kvColour* colour) override;
  void SetColour3(kvColour* colour) override;
  // At most 499 characters.
  char* GetValue() override;
  void SetValue(const char* text) override;

  HWND labelWindow = 0;

 protected:
  // Makes the label window and the field; the default width of a one-line
  // field is worked out when asked for.
  void Create(kvCommandFunction function, const char* label, const char* value, int x, int y, int width, int height,
              int32_t style, DWORD fieldStyle, bool defaultWidth);
  // The sizing both fields share; the multi-line one places its label at
  // the field's top and keeps other fallbacks.
  void Place(int x, int y, int width, int height, bool multiLine);
};

class kvGenericMultiText : public kvText {
 public:
  kvGenericMultiText();
  kvGenericMultiText(kvGenericPanel* panel, kvCommandFunction function);

  int16_t Command(kvCommandEvent* event) override;
  int16_t ProcessCommand(kvCommandEvent* event) override;
  char* GetValue() override = 0;
  using kvText::GetValue;
  // Copies at most maximum characters (maximum is at most 32766) and a
  // terminating zero into the buffer, which holds maximum + 1 bytes.
  virtual void GetValue(char* buffer, int maximum) = 0;
};

class kvMultiText : public kvGenericMultiText {
 public:
  kvMultiText();
  // A height of -1 makes the field 50 high, a height of 0 (or below -1) 80.
  kvMultiText(kvGenericPanel* panel, kvCommandFunction function, const char* label, const char* value, int x = -1,
              int y = -1, int width = -1, int height = -1, int32_t style = 0, const char* name = nullptr);

  void SetSize(int x, int y, int width, int height) override;
  // At most 999 characters.
  char* GetValue() override;
  void GetValue(char* buffer, int maximum) override;
};
