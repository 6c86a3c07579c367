// Dialog boxes: top-level panels in a window of their own, made from the
// dialog template "kvDummyDialog", modeless or modal. Showing a modal
// dialog box disables the other top-level windows and runs a message loop
// until the dialog box is hidden again; modal dialog boxes nest on the
// modal stack.
#pragma once

#include <cstdint>

#include "kvpanel.h"

class kvList;

class kvGenericDialogBox : public kvPanel {
 public:
  // Without a parent the dialog box joins the top-level window list.
  explicit kvGenericDialogBox(kvGenericWindow* parentFrame = nullptr);
  ~kvGenericDialogBox() override;

  // Centres on the screen, or with bit 4 on the parent's rectangle.
  void Centre(int direction) override;
  virtual void Reserved1(int16_t value) = 0;
  virtual int16_t Reserved2() = 0;
  // The window text (at most 999 characters) in the scratch buffer.
  virtual char* GetTitle() = 0;

  int16_t modal = 0;
  int16_t shown = 0;
  int16_t inModalLoop = 0;
};

class kvDialogBox : public kvGenericDialogBox {
 public:
  // A dialog box without a window.
  kvDialogBox();
  // A negative x or y becomes 300, a negative width or height 500. The
  // style and the name are not used.
  kvDialogBox(kvGenericWindow* parentFrame, const char* title, bool modal = false, int x = -1, int y = -1,
              int width = -1, int height = -1, int32_t style = 0, const char* name = nullptr);
  // A modal dialog box still shown leaves the modal stack and gives back
  // the windows it disabled; a running modal loop ends.
  ~kvDialogBox() override;

  // On the screen: a dialog box is a top-level window even when a frame
  // owns it.
  void GetPosition(int* x, int* y) override;
  // -1 keeps a value; then OnSize.
  void SetSize(int x, int y, int width, int height) override;
  // Keeps the corner on the screen.
  void SetClientSize(int width, int height) override;
  char* GetLabel() override;
  // A modeless dialog box is shown or hidden; a modal one shown runs its
  // message loop until it is hidden (or deleted, or the program quits).
  void Show(bool show) override;
  void SetTitle(const char* title) override;
  void Reserved1(int16_t value) override;
  int16_t Reserved2() override;
  char* GetTitle() override;

  bool IsShown() const { return shown != 0; }

 private:
  struct ModalLoop;
  void RunModalLoop();
  // Takes the dialog box off the modal stack and enables the windows under
  // it again.
  void LeaveModalStack();
  HWND Handle() const;

  // The loop running for this dialog box, told when the dialog box goes.
  ModalLoop* loop = nullptr;
};

// The modal dialog boxes shown, the most recent last.
kvList& kvModalStack();

// The system window of dialog boxes.
class kvSysDialog : public kvSysChildWindow {
 public:
  kvSysDialog(kvSysWindow* parent, kvGenericWindow* window, int x, int y, int width, int height);

  bool EraseBackground(HDC dc) override;
  // The close box: a dialog box that agrees (its OnClose) is hidden and
  // deleted.
  bool OnClose() override;
  bool PreTranslate(MSG* message) override;
};
