// Frames: top-level windows (single-document frames and MDI parent frames)
// and MDI child frames, with a title bar, an optional menu bar, icon,
// status line of up to five panes and accelerator table; the list of frames
// and dialog boxes and the top-level window list, and the searches over
// them. Deleting the application's top frame ends the message loop.
#pragma once

#include <cstdint>

#include "kvwindow.h"

class kvIcon;
class kvList;
class kvMenuBar;
class kvSysStatusLine;

// Frame style bits. A style whose kind bits are not exactly one of kvSDI,
// kvMDI_PARENT and kvMDI_CHILD makes a single-document frame.
enum : int32_t {
  kvFRAME_CAPTION = 4,
  kvFRAME_STAY_ON_TOP = 8,  // single-document frames only
  kvFRAME_ICONIZE = 16,
  kvFRAME_MAXIMIZE = 32,
  kvSDI = 64,
  kvMDI_PARENT = 128,
  kvMDI_CHILD = 256,
  kvFRAME_THICK_BORDER = 512,
  kvFRAME_SYSTEM_MENU = 1024,
  kvFRAME_MINIMIZE_BOX = 2048,
  kvFRAME_MAXIMIZE_BOX = 4096,
  kvFRAME_KIND_BITS = kvSDI | kvMDI_PARENT | kvMDI_CHILD,
  // Caption, single-document, thick border, system menu, both boxes.
  kvDEFAULT_FRAME_STYLE = 7748,
};

constexpr int kvMAX_STATUS_PANES = 5;

class kvGenericFrame : public kvWindow {
 public:
  // A frame without a parent joins the top-level window list.
  explicit kvGenericFrame(kvGenericWindow* parentFrame = nullptr);
  ~kvGenericFrame() override;

  // An MDI parent does nothing; any other frame gives its only panel, text
  // window or canvas (when it has exactly one) the whole client area.
  void OnSize(int width, int height) override;
  // Gives the focus to the first panel (not a dialog box), text window or
  // canvas.
  void OnActivated(bool active) override;
  void GetSize(int* width, int* height) override = 0;
  void GetPosition(int* x, int* y) override = 0;
  void GetClientSize(int* width, int* height) override = 0;
  void SetSize(int x, int y, int width, int height) override = 0;
  void SetClientSize(int width, int height) override = 0;
  void Show(bool show) override = 0;
  void SetTitle(const char* title) override = 0;
  void Fit() override = 0;
  // Centres the frame on the screen: bit 1 horizontally, bit 2 vertically.
  void Centre(int direction) override;

  // Shows the help text of a menu entry in the first pane (-1: the menu
  // closed, the pane is emptied).
  virtual void OnMenuHighlight(int16_t id);
  // What applications override to act on their menu commands.
  virtual void OnMenuCommand(int16_t id);
  // The frame takes the bar (and deletes the one it had).
  virtual void SetMenuBar(kvMenuBar* menuBar);
  virtual kvMenuBar* GetMenuBar();
  // In the scratch buffer, valid until its next use.
  virtual char* GetTitle() = 0;
  // The frame owns the icon from now on; a second icon frees the first.
  virtual void SetIcon(kvIcon* icon) = 0;
  // 1 to 5 panes; a second call does nothing. The name is not used.
  virtual void CreateStatusLine(int count, const char* name) = 0;
  // Shows the text (null empties the pane) at once; nothing happens without
  // a status line or for a pane it does not have.
  virtual void SetStatusText(const char* text, int pane) = 0;
  virtual bool HasStatusLine();
  // Minimizes (flag set) or shows and restores; returns the flag.
  virtual int16_t Iconize(bool iconize) = 0;
  virtual bool IsIconized() = 0;
  virtual void Maximize(bool maximize) = 0;
  // The accelerator table of that resource name (0 when there is none).
  virtual HACCEL LoadAccelerators(const char* name) = 0;
  virtual void Command(int16_t id);
  // The command hooks, the toggle of a checkable entry, OnMenuCommand.
  virtual void ProcessMenuCommand(int16_t id);

  // Single-document, MDI parent or MDI child.
  int32_t FrameKind() const;
  // An icon that is deleted while the frame owns it leaves the frame.
  void ForgetIcon(kvIcon* gone);
  // Places the status line's panes along the bottom of the client area.
  void LayOutPanes();

  kvMenuBar* menuBar = nullptr;
  kvIcon* icon = nullptr;
  int16_t statusLine = 0;
  int32_t style = 0;
  int16_t paneCount = 0;
  kvSysStatusLine* panes[kvMAX_STATUS_PANES] = {};
  int16_t iconized = 0;
};

class kvFrame : public kvGenericFrame {
 public:
  // An empty frame without a window.
  kvFrame();
  // An MDI child frame needs an MDI parent frame as its parent; without one
  // it is made a single-document frame. Negative positions and sizes take
  // the defaults. The name is not kept.
  kvFrame(kvGenericFrame* parentFrame, const char* title, int x, int y, int width, int height,
          int32_t style = kvDEFAULT_FRAME_STYLE, const char* name = nullptr);
  // Drains messages while it goes; ends the message loop when it is the
  // application's top frame.
  ~kvFrame() override;

  void GetSize(int* width, int* height) override;
  // On the screen; an MDI child's in its MDI client.
  void GetPosition(int* x, int* y) override;
  // Without the status line.
  void GetClientSize(int* width, int* height) override;
  void SetSize(int x, int y, int width, int height) override;
  void SetClientSize(int width, int height) override;
  void Show(bool show) override;
  void SetTitle(const char* title) override;
  // Makes the client area just large enough for the panels, text windows
  // and canvases.
  void Fit() override;
  char* GetLabel() override;

  void SetMenuBar(kvMenuBar* menuBar) override;
  char* GetTitle() override;
  void SetIcon(kvIcon* icon) override;
  void CreateStatusLine(int count, const char* name) override;
  void SetStatusText(const char* text, int pane) override;
  int16_t Iconize(bool iconize) override;
  bool IsIconized() override;
  void Maximize(bool maximize) override;
  HACCEL LoadAccelerators(const char* name) override;
};

// Every frame, and the modeless dialog boxes, while their windows exist.
kvList& kvFramesAndDialogs();
// Every frame and dialog box constructed without a parent.
kvList& kvTopLevelWindows();

// The first window, depth first from the window (or from each top-level
// window when none is given), whose label contains the label (letters
// compared without case); null when none.
kvGenericWindow* FindWindowByLabel(kvGenericWindow* window, const char* label);
// The id of the item of the frame's menu bar; -1 when there is none.
int16_t FindMenuItemInFrame(kvGenericFrame* frame, const char* menuLabel, const char* itemLabel);
