// Menus (entries with ids, labels, help texts and check marks, separators
// and submenus over a pop-up menu of the window system), menu bars (a row of
// titled menus that a frame turns into its top menu) and the entry records.
// A menu stands alone, usable as a pop-up, until it is appended to a menu
// bar whose frame shows it or to another menu as a submenu; from then on
// its pop-up belongs to the containing menu.
#pragma once

#include <cstdint>

#include "kvitem.h"

class kvGenericFrame;
class kvGenericMenu;
class kvMenu;
class kvMenuBar;
class kvGenericMenuBar;

// Entry ids of separators and of a menu's title.
enum : int16_t { kvMENU_SEPARATOR = -1, kvMENU_TITLE = -2 };

// One entry of a menu: a command, a separator, the title or a submenu. The
// texts are private copies.
class kvGenericMenuEntry : public kvRootObject {
 public:
  kvGenericMenuEntry(int16_t id, const char* label, const char* helpText, kvMenu* submenu, bool checkable);
  ~kvGenericMenuEntry() override;
  kvGenericMenuEntry(const kvGenericMenuEntry&) = delete;
  kvGenericMenuEntry& operator=(const kvGenericMenuEntry&) = delete;

  int16_t id;
  char* label;
  char* helpText;
  kvMenu* submenu;
  int16_t checkable;
};

class kvMenuEntry : public kvGenericMenuEntry {
 public:
  using kvGenericMenuEntry::kvGenericMenuEntry;
};

class kvGenericMenu : public kvItem {
 public:
  kvGenericMenu();
  using kvItem::Enable;
  using kvItem::GetLabel;
  using kvItem::SetLabel;

  virtual void AppendSeparator() = 0;
  virtual void AppendSubMenu(int16_t id, const char* label, kvMenu* submenu, const char* helpText) = 0;
  virtual void Append(int16_t id, const char* label, const char* helpText, bool checkable) = 0;
  virtual void Enable(int16_t id, bool enable) = 0;
  virtual void Check(int16_t id, bool check) = 0;
  virtual int16_t IsChecked(int16_t id) = 0;
  // Replaces the help text of the entry with that id (searched through the
  // submenus); the new copy, or null when no entry has the id.
  virtual char* SetHelpString(int16_t id, const char* text);
  virtual char* GetHelpString(int16_t id);
  // The id of the entry whose label, without its menu codes, equals the
  // label without its menu codes (submenus first); -1 when none.
  virtual int16_t FindItem(const char* label);

  // Depth first: the entry with the id and the menu that holds it, or null
  // (and a null menu).
  kvGenericMenuEntry* FindEntry(int16_t id, kvGenericMenu** holder);

  // Menu entry records in the order of appending; the list owns them.
  kvList* entries = nullptr;
  int16_t positionCount = 0;
  kvGenericMenuBar* menuBar = nullptr;
  char* title = nullptr;
};

class kvMenu : public kvGenericMenu {
 public:
  // A title is shown as a disabled entry and a separator at the top.
  explicit kvMenu(const char* title = nullptr, kvCommandFunction function = nullptr);
  using kvGenericMenu::Enable;
  using kvGenericMenu::GetLabel;
  using kvGenericMenu::SetLabel;
  // Destroys the pop-up (when the menu still holds it), the entries and
  // the title; the submenus go with the children.
  ~kvMenu() override;

  void AppendSeparator() override;
  // The submenu's pop-up now belongs to this menu.
  void AppendSubMenu(int16_t id, const char* label, kvMenu* submenu, const char* helpText) override;
  void Append(int16_t id, const char* label, const char* helpText, bool checkable) override;
  void Enable(int16_t id, bool enable) override;
  // Only checkable entries take a check mark.
  void Check(int16_t id, bool check) override;
  // 1 when the entry carries a check mark; 0 otherwise and for an id the
  // menu does not hold.
  int16_t IsChecked(int16_t id) override;

  // Replaces the title entry (a menu made without a title only keeps the
  // new title: its first entry is an ordinary one).
  void SetTitle(const char* title) override;
  // The choice of the menu shown as a pop-up: a menu command event to the
  // command function.
  int16_t HandleItemCommand(int16_t notification, int16_t id) override;
  int16_t ProcessCommand(kvCommandEvent* event) override;

  // The next entry, separator or submenu starts a new column.
  void BreakNextEntry() { breakNext = 1; }
  const char* GetTitle() const { return title; }
  void SetLabel(int16_t id, const char* label);
  // In a static buffer of 128 bytes, reused by the next call.
  char* GetLabel(int16_t id);

  // The pop-up this menu's entries live in: its own while it stands alone,
  // else the one it was attached as.
  HMENU MenuHandle() const { return controlHandle ? controlHandle : attachedHandle; }

  int16_t breakNext = 0;
  HMENU attachedHandle = 0;
  kvMenu* topMenu = nullptr;

 private:
  // The break flag's column break for the next appended position.
  UINT TakeBreak();
};

class kvGenericMenuBar : public kvItem {
 public:
  kvGenericMenuBar();
  using kvItem::Enable;
  using kvItem::GetLabel;
  using kvItem::SetLabel;

  // Appends the menu (which the bar now owns) under a copy of the title;
  // returns the bar.
  virtual kvGenericMenuBar* Append(kvMenu* menu, const char* title);
  virtual void Enable(int16_t id, bool enable) = 0;
  virtual void EnableTop(int16_t position, bool enable) = 0;
  virtual void Check(int16_t id, bool check) = 0;
  virtual int16_t IsChecked(int16_t id) = 0;
  virtual char* SetHelpString(int16_t id, const char* text);
  virtual char* GetHelpString(int16_t id);
  // The id of the item in the first menu whose title matches, menu codes
  // removed; -1 when no title matches.
  virtual int16_t FindMenuItem(const char* menuTitle, const char* itemLabel);

  // The first menu's entry with the id, and that menu; null when none.
  kvGenericMenuEntry* FindEntry(int16_t id, kvGenericMenu** holder);

  int16_t menuCount = 0;
  kvMenu** menus = nullptr;
  char** titles = nullptr;
  kvGenericFrame* frame = nullptr;
};

class kvMenuBar : public kvGenericMenuBar {
 public:
  kvMenuBar();
  // Takes over both arrays (allocated with new[]; the titles are owned).
  kvMenuBar(int16_t count, kvMenu** menus, char** titles);
  using kvGenericMenuBar::Enable;
  using kvGenericMenuBar::GetLabel;
  using kvGenericMenuBar::SetLabel;
  // Deletes the menus and the titles.
  ~kvMenuBar() override;

  void Enable(int16_t id, bool enable) override;
  // Only after the bar is shown by a frame.
  void EnableTop(int16_t position, bool enable) override;
  void Check(int16_t id, bool check) override;
  int16_t IsChecked(int16_t id) override;

  void SetLabel(int16_t id, const char* label);
  // A new copy (free it with delete[]); null when no menu holds the id.
  char* GetLabel(int16_t id);
  void SetLabelTop(int16_t position, const char* label);
  // A new copy (free it with delete[]).
  char* GetLabelTop(int16_t position);
};
