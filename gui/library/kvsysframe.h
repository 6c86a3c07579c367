// The system windows of frames: single-document frames, MDI parent frames
// with their MDI client and "&Window" menu, MDI child frames with their
// menu switching, and the panes of status lines.
#pragma once

#include <cstdint>

#include "kvsyswin.h"

class kvGenericFrame;
class kvSysMDIChild;

// The window-system style of a frame's style bits.
DWORD FrameWindowStyle(int32_t style);

// What the three frame system windows share: the frame, its iconic state
// and icon, closing and menu help.
class kvSysFrameWindow : public kvSysWindow {
 public:
  explicit kvSysFrameWindow(kvGenericFrame* frame);

  // The frame's OnClose decides; a frame that agrees is deleted (and this
  // system window with it).
  bool OnClose() override;
  void MenuSelect(WORD id, WORD flags, HMENU menu) override;

  // The frame served; null once the frame is being taken down.
  kvGenericFrame* frame;
  int16_t iconic = 0;
  HICON iconHandle = 0;

 protected:
  // The iconic frame's icon (its own or the standard one) or the frame's
  // OnPaint; eraseIcon lets the default procedure erase under the icon.
  bool PaintFrame(HICON standardIcon, bool eraseIcon);
  // The iconic flag from a size change: 1 minimized, 0 restored or
  // maximized.
  void NoteSizeType(int sizeType);
  // Lays out the status line and calls the frame's OnSize.
  void SizeFrame(int width, int height);
};

class kvSysFrame : public kvSysFrameWindow {
 public:
  kvSysFrame(kvGenericFrame* frame, kvSysWindow* owner, const char* title, int x, int y, int width, int height,
             int32_t style);

  bool OnPaint() override;
  void OnSize(int width, int height, int sizeType) override;
  // Menu commands and accelerators become the frame's commands.
  bool OnCommand(WORD id, WORD notification, HWND control) override;
  bool PreTranslate(MSG* message) override;
};

class kvSysMDIParent : public kvSysFrameWindow {
 public:
  kvSysMDIParent(kvGenericFrame* frame, kvSysWindow* owner, const char* title, int x, int y, int width, int height,
                 int32_t style);
  // Destroys the window-menu source.
  ~kvSysMDIParent() override;

  // Creates the MDI client.
  void OnCreate(CREATESTRUCT* create) override;
  bool OnPaint() override;
  void OnSize(int width, int height, int sizeType) override;
  // The "&Window" commands, the parent's own commands while its menu is
  // shown, else the active child's.
  bool OnCommand(WORD id, WORD notification, HWND control) override;
  bool EraseBackground(HDC dc) override;
  void MenuSelect(WORD id, WORD flags, HMENU menu) override;
  bool OnDestroy() override;
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslate(MSG* message) override;

  // The "&Window" pop-up: the first pop-up of the window-menu source.
  HMENU WindowMenu() const;
  // Shows a top menu on the frame through the MDI client.
  void ShowMenu(HMENU topMenu);
  // Gives the MDI client the frame's client area above the status line.
  void PlaceClient(int width, int height);

  HWND client = 0;
  kvSysMDIChild* activeChild = nullptr;
  HMENU windowMenuSource = 0;
  // 1 while the parent's own menu is shown, 0 while an active child's is.
  int16_t parentMenu = 1;
};

class kvSysMDIChild : public kvSysFrameWindow {
 public:
  // Created inside the parent's MDI client.
  kvSysMDIChild(kvGenericFrame* frame, kvSysMDIParent* parent, const char* title, int x, int y, int width,
                int height, int32_t style);

  bool OnPaint() override;
  void OnSize(int width, int height, int sizeType) override;
  bool OnCommand(WORD id, WORD notification, HWND control) override;
  // Switches the parent's menu to the child's while the child is active.
  int16_t MDIActivate(bool activate, HWND activated, HWND deactivated) override;
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslate(MSG* message) override;
  // Destroys the child through the MDI client, and its own menu.
  BOOL Detach() override;

  kvSysMDIParent* parentSys;
  int16_t active = 0;
};

// One pane of a status line: a sunken box with a text.
class kvSysStatusLine : public kvSysWindow {
 public:
  kvSysStatusLine(kvSysWindow* frame, int16_t height);
  ~kvSysStatusLine() override;

  bool OnPaint() override;
  // Keeps a copy of the text (null empties the pane) and draws it at once.
  void SetText(const char* text);

  char* text = nullptr;
  int16_t height;
  HBRUSH brush;

 private:
  // The text centred vertically and clipped to the pane's inner box; with
  // fill set the inner box is filled first.
  void DrawPaneText(HDC dc, bool fill);
};
