// The menu calls the script, dump and presenter modules make, and the
// script calls the menu module makes.
#ifndef W16_MENUINTERN_H
#define W16_MENUINTERN_H

#include <string>
#include <vector>

#include "windows.h"
#include "wintern.h"

namespace w16 {

// Chooses the item with this id, as the user would: WM_INITMENU (menu bars),
// WM_MENUSELECT and WM_INITMENUPOPUP on the way, WM_MENUSELECT 0xFFFF/0 when
// the menu closes, then a posted WM_COMMAND(id, 0) when the item is enabled.
// Returns 1 when posted, 0 when the item is disabled, -1 when there is none.
int menuChoose(HWND owner, HMENU menu, UINT id, bool popup, std::string* why);
bool menuIdForLabel(HMENU menu, const std::string& label, UINT* id);
std::string dumpMenu(HMENU menu, const std::string& indent);

// The choice the input script makes in a pop-up menu being tracked: the
// item's id, or the menu dismissed, or no choice scripted.
ScriptAnswer takePopupChoice(HMENU menu, UINT* id);
// The items of a menu, in order.
struct MenuEntry {
    UINT flags = 0;
    UINT id = 0;
    HMENU popup = 0;
    std::string text;
};
std::vector<MenuEntry> menuEntries(HMENU menu);

// A press on a window's menu bar at a screen point: the user browses the
// bar and its pop-ups until a choice or a press elsewhere ends it.
void trackMenuBar(HWND owner, POINT press);
// The menu bar entered from the keyboard: with F10 (key 0) its first title
// is highlighted; with Alt and a letter the title of that mnemonic opens.
void trackMenuBarKeys(HWND owner, int key);

// A script line that cannot be carried out ends the run.
[[noreturn]] void scriptFailure(const std::string& why);

}  // namespace w16

#endif
