// Buttons, check boxes and messages: the three panel items made of one
// control without a label window. A push button's caption is its label and
// its click its command; a check box is an automatic check box whose value
// is its check state; a message is a static text without commands.
#pragma once

#include <cstdint>

#include "kvitem.h"

class kvBitmap;

class kvGenericButton : public kvItem {
 public:
  kvGenericButton();
  kvGenericButton(kvGenericPanel* panel, kvCommandFunction function);

  int16_t Command(kvCommandEvent* event) override;
  int16_t ProcessCommand(kvCommandEvent* event) override;
  // Makes the button the panel's default item, which Return presses.
  virtual void SetDefault() = 0;
  virtual void Reserved1(int32_t value) = 0;
};

class kvButton : public kvGenericButton {
 public:
  kvButton();
  // A push button; a negative width or height is computed from the caption
  // in the button font. The style and the name are not used.
  kvButton(kvGenericPanel* panel, kvCommandFunction function, const char* label, int x = -1, int y = -1,
           int width = -1, int height = -1, int32_t style = 0, const char* name = nullptr);
  // Bitmap buttons are not supported: the button shows "not implemented".
  kvButton(kvGenericPanel* panel, kvCommandFunction function, kvBitmap* bitmap, int x = -1, int y = -1,
           int width = -1, int height = -1, int32_t style = 0, const char* name = nullptr);

  void SetSize(int x, int y, int width, int height) override;
  void SetFocus() override;
  // The caption (at most 299 characters) in the scratch buffer.
  char* GetLabel() override;
  int16_t HandleItemCommand(int16_t notification, int16_t id) override;
  void SetLabel(const char* text) override;
  void SetColour1(kvColour* colour) override;
  void SetColour2(kvColour* colour) override;
  void SetColour3(kvColour* colour) override;
  void SetDefault() override;
  void Reserved1(int32_t value) override;

 private:
  void Create(kvCommandFunction function, const char* caption, int x, int y, int width, int height);
};

class kvGenericCheckBox : public kvItem {
 public:
  kvGenericCheckBox();
  kvGenericCheckBox(kvGenericPanel* panel, kvCommandFunction function);

  // Checks the box as the event says, then processes the command.
  int16_t Command(kvCommandEvent* event) override;
  int16_t ProcessCommand(kvCommandEvent* event) override;
  virtual void SetValue(int16_t state) = 0;
  // 0 unchecked, 1 checked.
  virtual int16_t GetValue() = 0;
  virtual void Reserved1(int32_t value) = 0;
};

class kvCheckBox : public kvGenericCheckBox {
 public:
  kvCheckBox();
  kvCheckBox(kvGenericPanel* panel, kvCommandFunction function, const char* label, int x = -1, int y = -1,
             int width = -1, int height = -1, int32_t style = 0, const char* name = nullptr);
  // The bitmap is not shown: the box's caption is "toggle".
  kvCheckBox(kvGenericPanel* panel, kvCommandFunction function, kvBitmap* bitmap, int x = -1, int y = -1,
             int width = -1, int height = -1, int32_t style = 0, const char* name = nullptr);

  void SetSize(int x, int y, int width, int height) override;
  // A new copy of the caption (at most 299 characters) that the caller
  // frees with delete[].
  char* GetLabel() override;
  int16_t HandleItemCommand(int16_t notification, int16_t id) override;
  void SetLabel(const char* text) override;
  void SetColour1(kvColour* colour) override;
  void SetColour2(kvColour* colour) override;
  void SetColour3(kvColour* colour) override;
  void SetValue(int16_t state) override;
  int16_t GetValue() override;
  void Reserved1(int32_t value) override;

 private:
  void Create(kvCommandFunction function, const char* caption, int x, int y, int width, int height);
};

class kvGenericMessage : public kvItem {
 public:
  kvGenericMessage();
  explicit kvGenericMessage(kvGenericPanel* panel);
};

class kvMessage : public kvGenericMessage {
 public:
  kvMessage();
  // Sized to the text in the label font. The style and the name are not
  // used.
  kvMessage(kvGenericPanel* panel, const char* text, int x = -1, int y = -1, int32_t style = 0,
            const char* name = nullptr);

  void SetSize(int x, int y, int width, int height) override;
  // Keeps the corner and takes the size of the new text.
  void SetLabel(const char* text) override;
  void SetColour1(kvColour* colour) override;
  void SetColour2(kvColour* colour) override;
  void SetColour3(kvColour* colour) override;
};
