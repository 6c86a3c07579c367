// Menus, menu bars and their entry records.
#include "kvmenu.h"

#include <cstring>
#include <vector>

#include "kvevent.h"
#include "kvframe.h"
#include "kvlist.h"
#include "kvutils.h"

namespace {

// A label without its menu codes (single ampersands dropped, doubled ones
// halved, cut at the tab), at its own length.
std::vector<char> Stripped(const char* label) {
  // A null label counts as empty. Stripping only removes characters, so a buffer of the label's
  // length plus the null is enough.
  size_t length = label ? std::strlen(label) : 0;
  std::vector<char> out(length + 1, '\0');
  StripMenuCodes(label ? label : "", out.data(), out.size());
  return out;
}

// "&Open\tCtrl+O" and "Open" count as the same; letter case still matters, and a null label equals
// an empty one.
bool SameWithoutCodes(const char* a, const char* b) { return std::strcmp(Stripped(a).data(), Stripped(b).data()) == 0; }

// Going through uint16_t keeps a negative id within 16 bits, the width in which a menu command
// reports its id: -1 becomes 0xFFFF, where a direct cast would give 0xFFFFFFFF.
UINT MenuId(int16_t id) { return static_cast<UINT>(static_cast<uint16_t>(id)); }

UINT EnableFlag(bool enable) { return enable ? MF_ENABLED : MF_GRAYED; }

// GetMenuState answers 0xFFFF for an item the menu does not have.
int16_t CheckedState(HMENU menu, int16_t id) {
  UINT state = GetMenuState(menu, MenuId(id), MF_BYCOMMAND);
  if (state == 0xFFFF) return 0;
  return (state & MF_CHECKED) ? 1 : 0;
}

}  // namespace

// ---- entries ----

kvGenericMenuEntry::kvGenericMenuEntry(int16_t entryId, const char* entryLabel, const char* help, kvMenu* opens,
                                       bool isCheckable)
    : id(entryId),
      label(DuplicateString(entryLabel)),
      helpText(DuplicateString(help)),
      submenu(opens),
      checkable(isCheckable ? 1 : 0) {}

// The submenu is not deleted here; the entry only points to it.
kvGenericMenuEntry::~kvGenericMenuEntry() {
  delete[] label;
  delete[] helpText;
}

// ---- the generic menu ----

kvGenericMenu::kvGenericMenu() {
  kindId = kvKIND_MENU;
  entries = new kvList();
  entries->DeleteContents(true);
}

// Searches depth first: each entry is compared before the submenu it opens, and the first match
// wins when an id occurs twice. The holder is the menu that directly contains the entry, which may
// be several levels below the one asked. Without a match it is set to null.
kvGenericMenuEntry* kvGenericMenu::FindEntry(int16_t id, kvGenericMenu** holder) {
  for (kvNode* node = entries->Head(); node; node = node->Successor()) {
    auto* entry = static_cast<kvGenericMenuEntry*>(node->Payload());
    if (entry->id == id) {
      if (holder) *holder = this;
      return entry;
    }
    if (entry->submenu) {
      if (kvGenericMenuEntry* found = entry->submenu->FindEntry(id, holder)) return found;
    }
  }
  if (holder) *holder = nullptr;
  return nullptr;
}

// Submenus are searched too. The returned text belongs to the entry and lasts until its help
// string is set again or the entry is deleted.
char* kvGenericMenu::SetHelpString(int16_t id, const char* text) {
  kvGenericMenuEntry* entry = FindEntry(id, nullptr);
  if (!entry) return nullptr;
  // The text may be the entry's own (its GetHelpString): copied first.
  char* copy = DuplicateString(text);
  delete[] entry->helpText;
  entry->helpText = copy;
  return entry->helpText;
}

char* kvGenericMenu::GetHelpString(int16_t id) {
  kvGenericMenuEntry* entry = FindEntry(id, nullptr);
  return entry ? entry->helpText : nullptr;
}

// An entry's submenu is searched before its own label, so an item inside wins over the submenu
// entry of the same name. Entries with a negative id are passed over, which keeps -1 free to mean
// "not found"; separators have no label to compare.
int16_t kvGenericMenu::FindItem(const char* label) {
  std::vector<char> wanted = Stripped(label);
  for (kvNode* node = entries->Head(); node; node = node->Successor()) {
    auto* entry = static_cast<kvGenericMenuEntry*>(node->Payload());
    if (entry->submenu) {
      int16_t found = entry->submenu->FindItem(label);
      if (found >= 0) return found;
    }
    if (entry->id >= 0 && entry->label && std::strcmp(Stripped(entry->label).data(), wanted.data()) == 0)
      return entry->id;
  }
  return -1;
}

// ---- the Windows menu ----

kvMenu::kvMenu(const char* menuTitle, kvCommandFunction function) {
  title = DuplicateString(menuTitle);
  windowKind = kvWINDOW_MENU;
  controlHandle = CreatePopupMenu();
  // A menu is its own top menu until AppendSubMenu puts it under another one.
  topMenu = this;
  // A title takes the first two positions of the pop-up: the text, then a separator. MF_DISABLED
  // keeps the title from being chosen without greying it.
  if (menuTitle) {
    Append(kvMENU_TITLE, menuTitle, nullptr, false);
    AppendSeparator();
    EnableMenuItem(controlHandle, 0, MF_BYPOSITION | MF_DISABLED);
  }
  SetCommandFunction(function);
}

// A menu deleted while a bar or a menu still holds it leaves its place
// there empty (an entry that opened it becomes a plain one), so the holder
// does not reach or delete it again.
kvMenu::~kvMenu() {
  // The pending pop-up must not go on pointing to a deleted menu.
  if (kvPendingPopupMenu == this) kvPendingPopupMenu = nullptr;
  if (menuBar) {
    // The place is emptied, not removed, so the remaining menus keep their index and still match
    // their titles. The bar's searches skip empty places.
    for (int i = 0; i < menuBar->menuCount; i++)
      if (menuBar->menus[i] == this) menuBar->menus[i] = nullptr;
  }
  // The parent may be a window of another kind, hence the dynamic_cast. Its entry list is null
  // once the holder's own destructor has freed it, so a submenu that goes after that has nothing
  // to clear.
  if (auto* holder = dynamic_cast<kvGenericMenu*>(parent); holder && holder->entries) {
    for (kvNode* node = holder->entries->Head(); node; node = node->Successor()) {
      auto* entry = static_cast<kvGenericMenuEntry*>(node->Payload());
      if (entry->submenu == this) entry->submenu = nullptr;
    }
  }
  // A submenu that has been attached has 0 here, since its handle moved to attachedHandle. The
  // system destroys an attached pop-up together with the menu that contains it, so only a menu
  // that was not attached destroys its own.
  if (controlHandle) DestroyMenu(controlHandle);
  controlHandle = 0;
  delete entries;
  entries = nullptr;
  delete[] title;
  title = nullptr;
}

// The break applies to one entry: it is read and reset in the same step, so only the next entry
// appended starts a new column.
UINT kvMenu::TakeBreak() {
  UINT flag = breakNext ? MF_MENUBREAK : 0;
  breakNext = 0;
  return flag;
}

// The entry list and the pop-up grow together, one entry per position; EntryPosition depends on
// that when it uses an index in the list as a position in the pop-up. positionCount is still the
// new entry's own position until it is raised at the end.
void kvMenu::Append(int16_t id, const char* label, const char* helpText, bool checkable) {
  entries->Append(new kvMenuEntry(id, label, helpText, nullptr, checkable));
  AppendMenu(MenuHandle(), MF_STRING | TakeBreak(), MenuId(id), label);
  if (id == kvMENU_TITLE) EnableMenuItem(MenuHandle(), static_cast<UINT>(positionCount), MF_BYPOSITION | MF_DISABLED);
  positionCount++;
}

void kvMenu::AppendSeparator() {
  AppendMenu(MenuHandle(), MF_SEPARATOR | TakeBreak(), 0, nullptr);
  // Separators are recorded as well, since they take up a position in the pop-up that
  // EntryPosition has to count.
  entries->Append(new kvMenuEntry(kvMENU_SEPARATOR, nullptr, nullptr, nullptr, false));
  positionCount++;
}

// A menu has one holder: a submenu that already belongs to a menu or a
// menu bar, or that holds this menu itself, is refused.
void kvMenu::AppendSubMenu(int16_t id, const char* label, kvMenu* submenu, const char* helpText) {
  if (!submenu || submenu->parent || submenu->menuBar) return;
  // The walk starts at this menu, so it cannot open itself either. A cycle would make the
  // recursive searches in FindEntry and FindItem run without end.
  for (kvGenericWindow* up = this; up; up = up->GetParent())
    if (up == submenu) return;
  submenu->topMenu = topMenu;
  submenu->parent = this;
  AddChild(submenu);
  entries->Append(new kvMenuEntry(id, label, helpText, submenu, false));
  // The handle moves to attachedHandle and controlHandle becomes 0, which tells the submenu's
  // destructor that the pop-up is no longer its own to destroy.
  submenu->attachedHandle = submenu->controlHandle;
  submenu->controlHandle = 0;
  AppendMenu(controlHandle, MF_POPUP | TakeBreak(), submenu->attachedHandle, label);
  positionCount++;
}

namespace {

// The position of a menu's submenu entry in its top menu, or -1.
int EntryPosition(kvMenu* top, kvGenericMenuEntry* entry) {
  // Only the top menu's own entries are counted, not those inside its submenus.
  int position = 0;
  for (kvNode* node = top->entries->Head(); node; node = node->Successor(), position++)
    if (node->Payload() == entry) return position;
  return -1;
}

}  // namespace

// A submenu entry is enabled by its position in the top menu's pop-up, which
// exists only while the top menu is attached.
void kvMenu::Enable(int16_t id, bool enable) {
  kvGenericMenuEntry* entry = FindEntry(id, nullptr);
  if (!entry) return;
  if (!entry->submenu) {
    // A search by command also looks into the submenus of the menu, so the id may belong to a
    // nested item.
    EnableMenuItem(MenuHandle(), MenuId(id), MF_BYCOMMAND | EnableFlag(enable));
    return;
  }
  kvMenu* top = entry->submenu->topMenu;
  int position = top ? EntryPosition(top, entry) : -1;
  if (position >= 0) EnableMenuItem(top->attachedHandle, static_cast<UINT>(position), MF_BYPOSITION | EnableFlag(enable));
}

void kvMenu::Check(int16_t id, bool check) {
  kvGenericMenuEntry* entry = FindEntry(id, nullptr);
  // Entries that were not added as checkable are left alone, as are unknown ids.
  if (entry && entry->checkable) CheckMenuItem(MenuHandle(), MenuId(id), check ? MF_CHECKED : MF_UNCHECKED);
}

int16_t kvMenu::IsChecked(int16_t id) { return CheckedState(MenuHandle(), id); }

// The new title may be the menu's own (its GetTitle): copied first.
void kvMenu::SetTitle(const char* newTitle) {
  // A null title is stored as a single space.
  char* copy = DuplicateString(newTitle ? newTitle : " ");
  delete[] title;
  title = copy;
  kvNode* first = entries->Head();
  // Only a menu created with a title has a title line, which is then its first entry. Other menus
  // just store the new title, as there is no line to rewrite.
  if (!first || static_cast<kvGenericMenuEntry*>(first->Payload())->id != kvMENU_TITLE) return;
  // ModifyMenu replaces the item's flags and id along with its text, so both are given again;
  // without MF_DISABLED the title could be chosen.
  ModifyMenu(MenuHandle(), 0, MF_BYPOSITION | MF_DISABLED, MenuId(kvMENU_TITLE), title);
}

// The notification is not looked at: each call becomes one menu command carrying the id, and
// counts as handled.
int16_t kvMenu::HandleItemCommand(int16_t, int16_t id) {
  kvCommandEvent event(kvEVENT_MENU_COMMAND);
  event.eventObject = this;
  event.commandInt = id;
  ProcessCommand(&event);
  return 1;
}

int16_t kvMenu::ProcessCommand(kvCommandEvent* event) { return ProcessWithHooks(event); }

void kvMenu::SetLabel(int16_t id, const char* label) {
  kvGenericMenuEntry* entry = FindEntry(id, nullptr);
  if (!entry) return;
  if (entry->submenu) {
    kvMenu* top = entry->submenu->topMenu;
    int position = top ? EntryPosition(top, entry) : -1;
    if (position >= 0)
      ModifyMenu(top->attachedHandle, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP,
                 entry->submenu->attachedHandle, label);
    return;
  }
  UINT state = GetMenuState(MenuHandle(), MenuId(id), MF_BYCOMMAND);
  // The low byte holds the state flags. Passing them back keeps a checked or greyed item as it
  // was, since ModifyMenu would otherwise reset them.
  ModifyMenu(MenuHandle(), MenuId(id), MF_BYCOMMAND | (state & 0xFF), MenuId(id), label);
}

// The buffer is shared by all menus and overwritten by the next call; at most 127 characters fit.
// An id the menu does not have gives "".
char* kvMenu::GetLabel(int16_t id) {
  static char label[128];
  label[0] = 0;
  GetMenuString(MenuHandle(), MenuId(id), label, sizeof label, MF_BYCOMMAND);
  label[sizeof label - 1] = 0;
  return label;
}

// ---- the generic menu bar ----

kvGenericMenuBar::kvGenericMenuBar() {
  kindId = kvKIND_MENU_BAR;
  windowKind = kvWINDOW_MENU;
}

// A menu that already belongs to a menu bar or to a menu is refused: it has
// one holder, which deletes it.
kvGenericMenuBar* kvGenericMenuBar::Append(kvMenu* menu, const char* title) {
  // A refusal also returns the bar, so the result does not tell whether the menu was added. A null
  // menu is accepted and gives an empty place with a title.
  if (menu && (menu->menuBar || menu->GetParent())) return this;
  auto** grownMenus = new kvMenu*[menuCount + 1];
  auto** grownTitles = new char*[menuCount + 1];
  // Only the pointers move to the larger arrays; the title strings and the menus stay where they
  // are. menus[i] and titles[i] always describe the same place.
  for (int i = 0; i < menuCount; i++) {
    grownMenus[i] = menus[i];
    grownTitles[i] = titles[i];
  }
  delete[] menus;
  delete[] titles;
  menus = grownMenus;
  titles = grownTitles;
  menus[menuCount] = menu;
  titles[menuCount] = DuplicateString(title);
  menuCount++;
  if (menu) menu->menuBar = this;
  return this;
}

kvGenericMenuEntry* kvGenericMenuBar::FindEntry(int16_t id, kvGenericMenu** holder) {
  for (int i = 0; i < menuCount; i++) {
    // A place is empty when its menu was appended as null or has been deleted since.
    if (!menus[i]) continue;
    if (kvGenericMenuEntry* entry = menus[i]->FindEntry(id, holder)) return entry;
  }
  if (holder) *holder = nullptr;
  return nullptr;
}

char* kvGenericMenuBar::SetHelpString(int16_t id, const char* text) {
  kvGenericMenu* holder = nullptr;
  // The holder found is the menu directly containing the entry, and it does the replacing,
  // including the copy of the text.
  return FindEntry(id, &holder) ? holder->SetHelpString(id, text) : nullptr;
}

char* kvGenericMenuBar::GetHelpString(int16_t id) {
  kvGenericMenuEntry* entry = FindEntry(id, nullptr);
  return entry ? entry->helpText : nullptr;
}

// The first menu with a matching title decides: if the item is not in it, the answer is -1, and
// later menus of the same title are not tried. Titles are compared without their codes, so "File"
// finds "&File".
int16_t kvGenericMenuBar::FindMenuItem(const char* menuTitle, const char* itemLabel) {
  for (int i = 0; i < menuCount; i++)
    if (menus[i] && SameWithoutCodes(titles[i], menuTitle)) return menus[i]->FindItem(itemLabel);
  return -1;
}

// ---- the Windows menu bar ----

kvMenuBar::kvMenuBar() = default;

// The bar takes over both arrays, the title strings and the menus. The destructor frees arrays and
// strings with delete[] and each menu with delete, so they have to be allocated to match.
kvMenuBar::kvMenuBar(int16_t count, kvMenu** barMenus, char** barTitles) {
  menuCount = count;
  menus = barMenus;
  titles = barTitles;
  for (int i = 0; i < menuCount; i++)
    if (menus[i]) menus[i]->menuBar = this;
}

// A menu bar deleted while its frame shows it leaves the frame, which keeps
// showing its top menu. Each menu forgets the bar before it is deleted: a
// menu whose delete is put off goes after the bar.
kvMenuBar::~kvMenuBar() {
  if (frame && frame->menuBar == this) frame->menuBar = nullptr;
  frame = nullptr;
  for (int i = 0; i < menuCount; i++) {
    kvMenu* menu = menus[i];
    // The place and the menu's link to the bar are both cleared before the delete, so the menu's
    // destructor does not search a bar that is being taken apart. Titles are freed for empty
    // places too.
    menus[i] = nullptr;
    if (menu) {
      menu->menuBar = nullptr;
      delete menu;
    }
    delete[] titles[i];
  }
  delete[] menus;
  delete[] titles;
  menus = nullptr;
  titles = nullptr;
  menuCount = 0;
}

namespace {

// The cast holds because the bar's places and the submenus of entries are all kvMenu pointers, and
// a holder found by FindEntry is one of these.
HMENU HolderHandle(kvGenericMenu* holder) { return static_cast<kvMenu*>(holder)->MenuHandle(); }

}  // namespace

void kvMenuBar::Enable(int16_t id, bool enable) {
  kvGenericMenu* holder = nullptr;
  if (FindEntry(id, &holder)) EnableMenuItem(HolderHandle(holder), MenuId(id), MF_BYCOMMAND | EnableFlag(enable));
}

void kvMenuBar::EnableTop(int16_t position, bool enable) {
  // The position counts the bar's menus from 0. The system does not repaint a menu bar by itself
  // after such a change, so the frame's bar is redrawn; without a frame only the state changes.
  EnableMenuItem(controlHandle, static_cast<UINT>(position), MF_BYPOSITION | EnableFlag(enable));
  if (frame) DrawMenuBar(GetWindowHandle(frame));
}

void kvMenuBar::Check(int16_t id, bool check) {
  kvGenericMenu* holder = nullptr;
  kvGenericMenuEntry* entry = FindEntry(id, &holder);
  if (entry && entry->checkable) CheckMenuItem(HolderHandle(holder), MenuId(id), check ? MF_CHECKED : MF_UNCHECKED);
}

int16_t kvMenuBar::IsChecked(int16_t id) {
  kvGenericMenu* holder = nullptr;
  if (!FindEntry(id, &holder)) return 0;
  return CheckedState(HolderHandle(holder), id);
}

void kvMenuBar::SetLabel(int16_t id, const char* label) {
  kvGenericMenu* holder = nullptr;
  if (!FindEntry(id, &holder)) return;
  HMENU menu = HolderHandle(holder);
  UINT state = GetMenuState(menu, MenuId(id), MF_BYCOMMAND);
  ModifyMenu(menu, MenuId(id), MF_BYCOMMAND | (state & 0xFF), MenuId(id), label);
}

// Unlike the menu's own GetLabel, this gives null for an unknown id and otherwise a fresh copy,
// which the caller frees with delete[].
char* kvMenuBar::GetLabel(int16_t id) {
  kvGenericMenu* holder = nullptr;
  if (!FindEntry(id, &holder)) return nullptr;
  static char label[128];
  label[0] = 0;
  GetMenuString(HolderHandle(holder), MenuId(id), label, sizeof label, MF_BYCOMMAND);
  label[sizeof label - 1] = 0;
  return DuplicateString(label);
}

void kvMenuBar::SetLabelTop(int16_t position, const char* label) {
  UINT where = static_cast<UINT>(position);
  UINT state = GetMenuState(controlHandle, where, MF_BYPOSITION);
  // ModifyMenu takes a pop-up handle for an entry that opens a menu and a command id for a plain
  // one, so the two cases are kept apart. For a pop-up the second byte of the state is its number
  // of items: 5 items give 0x0510, and the mask leaves the flags, 0x10.
  if (state & MF_POPUP) {
    ModifyMenu(controlHandle, where, MF_BYPOSITION | MF_POPUP | (state & 0xFF), GetSubMenu(controlHandle, position),
               label);
  } else {
    ModifyMenu(controlHandle, where, MF_BYPOSITION | (state & 0xFF), GetMenuItemID(controlHandle, position), label);
  }
}

// A position the bar does not have gives a copy of "", not null; the caller frees the copy with
// delete[].
char* kvMenuBar::GetLabelTop(int16_t position) {
  static char label[128];
  label[0] = 0;
  GetMenuString(controlHandle, static_cast<UINT>(position), label, sizeof label, MF_BYPOSITION);
  label[sizeof label - 1] = 0;
  return DuplicateString(label);
}
