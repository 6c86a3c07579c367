// Menus and menu bars: titles, separators and breaks, finding entries by
// label, enabling, check marks, help texts, labels, and pop-up menus whose
// choice reaches the menu's command function.
#include <string>
#include <vector>

#include "kvutils.h"
#include "kvwintest.h"

namespace {

// Builds menus and menu bars through the library and checks each step twice, in the library's own
// records and in the system menu behind the handle. The Menus tests go from single menus to
// submenus, then to bars attached to a frame, because holding a menu changes which handle and
// lookups apply. The PopupMenus tests load a script that stands in for the user, show a menu over
// a canvas, and read what NoteChoice recorded in the shared list. The script has to be loaded
// before the pop-up is shown.
class Menus : public LibraryTest {};

TEST_F(Menus, ATitleIsADisabledEntryFollowedByASeparator) {
  kvMenu menu("Tools");
  menu.Append(5, "&Run", nullptr, false);
  HMENU h = menu.MenuHandle();
  // The title and its separator take positions 0 and 1, so the first command sits at position 2.
  // positionCount includes them as well.
  ASSERT_EQ(GetMenuItemCount(h), 3);
  UINT title = GetMenuState(h, 0, MF_BYPOSITION);
  EXPECT_TRUE(title & MF_DISABLED);
  EXPECT_FALSE(title & MF_GRAYED);  // disabled without greying
  EXPECT_TRUE(GetMenuState(h, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemID(h, 2), 5u);
  EXPECT_EQ(menu.positionCount, 3);
  EXPECT_STREQ(menu.GetTitle(), "Tools");
  EXPECT_EQ(menu.FindItem("Tools"), -1);  // the title is no command

  // A new title rewrites the text at position 0 and has to keep the entry disabled, or the title
  // would turn into something the user can choose.
  menu.SetTitle("Utilities");
  char text[32];
  GetMenuString(h, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Utilities");
  EXPECT_TRUE(GetMenuState(h, 0, MF_BYPOSITION) & MF_DISABLED);

  // Without a title, SetTitle leaves the first entry alone.
  kvMenu plain;
  plain.Append(1, "&First", nullptr, false);
  plain.SetTitle("Named");
  GetMenuString(plain.MenuHandle(), 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&First");
  EXPECT_STREQ(plain.GetTitle(), "Named");
  EXPECT_EQ(plain.kindId, kvKIND_MENU);
  EXPECT_EQ(plain.windowKind, kvWINDOW_MENU);
}

// Both the stored label and the one asked for are reduced before comparing: the text from the tab
// on is dropped, a single & goes, and a doubled one counts as a literal &. "&Open...\tCtrl+O" thus
// becomes "Open...". "Save &As" becomes "Save As" and misses entry 2, whose reduced label still
// has its ampersand. Case matters, submenus are searched too, and an empty label finds nothing,
// not even the separator.
TEST_F(Menus, FindItemComparesLabelsWithoutMenuCodes) {
  kvMenu menu;
  menu.Append(1, "&Open...\tCtrl+O", nullptr, false);
  menu.Append(2, "Save &&As", nullptr, false);
  menu.AppendSeparator();
  auto* recent = new kvMenu();
  recent->Append(7, "&Deep", nullptr, false);
  menu.AppendSubMenu(8, "&Recent", recent, nullptr);
  struct Case {
    const char* label;
    int16_t id;
  } cases[] = {
      {"Open...", 1},  {"&Open...", 1}, {"Open...\tF3", 1}, {"Save &&As", 2}, {"Save &As", -1},
      {"Save As", -1}, {"open...", -1}, {"Deep", 7},        {"Recent", 8},    {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(menu.FindItem(c.label), c.id) << c.label;
}

TEST_F(Menus, OnlyCheckableEntriesTakeACheckMark) {
  kvMenu menu;
  // The last argument of Append makes an entry checkable. Check on an entry made without it is
  // ignored, so IsChecked(2) stays 0 below.
  menu.Append(1, "&Wrap", nullptr, true);
  menu.Append(2, "&Plain", nullptr, false);
  menu.Check(1, true);
  menu.Check(2, true);
  EXPECT_EQ(menu.IsChecked(1), 1);
  EXPECT_EQ(menu.IsChecked(2), 0);
  EXPECT_EQ(menu.IsChecked(99), 0);  // an id the menu does not hold
  menu.Check(1, false);
  EXPECT_EQ(menu.IsChecked(1), 0);

  menu.Enable(2, false);
  EXPECT_TRUE(GetMenuState(menu.MenuHandle(), 2, MF_BYCOMMAND) & MF_GRAYED);
  menu.Enable(2, true);
  EXPECT_FALSE(GetMenuState(menu.MenuHandle(), 2, MF_BYCOMMAND) & MF_GRAYED);
  menu.Enable(99, false);  // nothing happens
}

TEST_F(Menus, HelpTextsAndLabels) {
  kvMenu menu;
  menu.Append(1, "&Open", "Opens a file", false);
  auto* sub = new kvMenu();
  sub->Append(3, "&Inner", nullptr, false);
  menu.AppendSubMenu(2, "&More", sub, "More choices");
  EXPECT_STREQ(menu.GetHelpString(1), "Opens a file");
  EXPECT_EQ(menu.GetHelpString(3), nullptr);
  // The outer menu passes the call down to the submenu holding id 3. The stored text is returned
  // on success, and null when no entry has the id.
  EXPECT_STREQ(menu.SetHelpString(3, "Found inside"), "Found inside");
  EXPECT_STREQ(sub->GetHelpString(3), "Found inside");
  EXPECT_EQ(menu.SetHelpString(42, "nobody"), nullptr);
  // A text set from the menu's own current one.
  EXPECT_STREQ(menu.SetHelpString(1, menu.GetHelpString(1)), "Opens a file");
  kvMenu titled("Tools");
  titled.SetTitle(titled.GetTitle());
  EXPECT_STREQ(titled.GetTitle(), "Tools");

  menu.SetLabel(1, "&Open file");
  // A menu's GetLabel returns a buffer that the caller does not delete, unlike the one from a menu
  // bar.
  char* first = menu.GetLabel(1);
  EXPECT_STREQ(first, "&Open file");
  EXPECT_EQ(menu.GetLabel(1), first);  // the same buffer each time
  menu.SetLabel(99, "nothing");

  // Long labels come back cut to 127 characters.
  std::string longLabel(300, 'x');
  menu.Append(4, longLabel.c_str(), nullptr, false);
  EXPECT_EQ(std::string(menu.GetLabel(4)), std::string(127, 'x'));
}

// BreakNextEntry marks just the next thing appended and is then used up: "Two" gets the break and
// "Three" does not. A separator can carry it too.
TEST_F(Menus, ABreakStartsANewColumnOnce) {
  kvMenu menu;
  menu.Append(1, "One", nullptr, false);
  menu.BreakNextEntry();
  menu.Append(2, "Two", nullptr, false);
  menu.Append(3, "Three", nullptr, false);
  menu.BreakNextEntry();
  menu.AppendSeparator();
  HMENU h = menu.MenuHandle();
  EXPECT_FALSE(GetMenuState(h, 0, MF_BYPOSITION) & MF_MENUBREAK);
  EXPECT_TRUE(GetMenuState(h, 1, MF_BYPOSITION) & MF_MENUBREAK);
  EXPECT_FALSE(GetMenuState(h, 2, MF_BYPOSITION) & MF_MENUBREAK);
  EXPECT_EQ(GetMenuState(h, 3, MF_BYPOSITION) & (MF_SEPARATOR | MF_MENUBREAK), UINT(MF_SEPARATOR | MF_MENUBREAK));
}

TEST_F(Menus, ASubmenuBelongsToItsMenuAndIsEnabledByPosition) {
  auto* menu = new kvMenu();
  menu->Append(1, "&Open", nullptr, false);
  auto* sub = new kvMenu();
  sub->Append(3, "&Inner", nullptr, true);
  menu->AppendSubMenu(2, "&More", sub, nullptr);
  // Once held, the submenu has its handle in attachedHandle and its controlHandle is 0. Code that
  // wants the system menu of a held menu must read the former.
  EXPECT_EQ(sub->controlHandle, 0);
  EXPECT_EQ(GetSubMenu(menu->MenuHandle(), 1), sub->attachedHandle);
  EXPECT_EQ(sub->GetParent(), menu);
  EXPECT_EQ(sub->topMenu, menu);
  // Only the submenu counts as a child; the two entries do not.
  EXPECT_EQ(menu->GetChildren()->Number(), 1);

  auto* bar = new kvMenuBar();
  bar->Append(menu, "&File");
  NotingFrame frame(nullptr, "Main", 0, 0, 300, 200);
  frame.SetMenuBar(bar);
  menu->Enable(2, false);  // the submenu entry, by its position in the top menu
  EXPECT_TRUE(GetMenuState(menu->attachedHandle, 1, MF_BYPOSITION) & MF_GRAYED);
  menu->SetLabel(2, "&Other");
  char text[32];
  GetMenuString(menu->attachedHandle, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Other");
  // Relabelling an entry that opens a submenu must keep the submenu attached. Changing it as a
  // plain string entry would lose the popup.
  EXPECT_EQ(GetSubMenu(menu->attachedHandle, 1), sub->attachedHandle);

  // The bar reaches entries in submenus.
  bar->Check(3, true);
  EXPECT_EQ(bar->IsChecked(3), 1);
  EXPECT_EQ(bar->IsChecked(77), 0);
  // FindEntry also reports the menu that directly holds the entry, here the submenu and not the
  // top menu. Callers that do not need it pass null.
  kvGenericMenu* holder = nullptr;
  EXPECT_NE(bar->FindEntry(3, &holder), nullptr);
  EXPECT_EQ(holder, sub);
}

TEST_F(Menus, AMenuHasOneHolderAndLeavesItWhenDeleted) {
  // A submenu that a menu holds already, or that holds the menu, is
  // refused.
  auto* first = new kvMenu();
  auto* second = new kvMenu();
  auto* sub = new kvMenu();
  sub->Append(3, "&Inner", nullptr, false);
  first->AppendSubMenu(1, "&More", sub, nullptr);
  first->AppendSubMenu(2, "&Again", sub, nullptr);
  second->AppendSubMenu(4, "&Also", sub, nullptr);
  sub->AppendSubMenu(5, "&Loop", first, nullptr);
  first->AppendSubMenu(6, "&Self", first, nullptr);
  // Of the five attempts only the first succeeds. The refused ones leave no entry behind, so the
  // counts stay at 1, 0 and 1, the last being the submenu's own "&Inner".
  EXPECT_EQ(first->positionCount, 1);
  EXPECT_EQ(first->GetChildren()->Number(), 1);
  EXPECT_EQ(second->positionCount, 0);
  EXPECT_EQ(sub->positionCount, 1);
  EXPECT_EQ(sub->GetParent(), first);

  // A menu bar takes only a menu that no bar or menu holds.
  kvMenuBar bar;
  bar.Append(first, "&File");
  bar.Append(first, "&Again");
  bar.Append(sub, "&Inner");
  bar.Append(second, "&Edit");
  // Of four appends two count: the second finds the menu already on this bar, and the third finds
  // it held by another menu.
  EXPECT_EQ(bar.menuCount, 2);
  kvMenuBar other;
  other.Append(second, "&Edit");
  EXPECT_EQ(other.menuCount, 0);
  second->AppendSubMenu(7, "&Bar", first, nullptr);
  EXPECT_EQ(second->positionCount, 0);

  // A held menu that is deleted leaves its place empty: the entry that
  // opened it is a plain one now.
  delete sub;
  EXPECT_EQ(first->FindEntry(3, nullptr), nullptr);
  EXPECT_EQ(first->FindItem("Inner"), -1);
  EXPECT_EQ(first->FindItem("More"), 1);
  delete second;
  // The slot is set to null and the others are not moved up, so positions on the bar stay valid.
  // Searches by title have to step over the empty slot.
  EXPECT_EQ(bar.menus[1], nullptr);
  EXPECT_EQ(bar.FindMenuItem("Edit", "Also"), -1);
  EXPECT_EQ(bar.FindMenuItem("File", "More"), 1);
}

TEST_F(Menus, MenuBarsFindItemsByMenuTitleAndLabelTheirMenus) {
  auto* file = new kvMenu();
  file->Append(10, "&Open\tCtrl+O", "Open a file", false);
  auto* help = new kvMenu();
  help->Append(90, "&About", nullptr, false);
  auto** menus = new kvMenu*[2]{file, help};
  auto** titles = new char*[2]{DuplicateString("&File"), DuplicateString("&Help")};
  // The count comes first, and entry i of the titles belongs to entry i of the menus. The
  // constructor also links each menu back to the bar.
  auto* bar = new kvMenuBar(2, menus, titles);
  EXPECT_EQ(file->menuBar, bar);
  EXPECT_EQ(bar->FindMenuItem("File", "Open"), 10);
  EXPECT_EQ(bar->FindMenuItem("&Help", "About"), 90);
  // The search stays within the menu named by the title, so "Open" is not found under Help
  // although the bar has it under File.
  EXPECT_EQ(bar->FindMenuItem("Help", "Open"), -1);
  EXPECT_EQ(bar->FindMenuItem("Edit", "Open"), -1);
  EXPECT_STREQ(bar->GetHelpString(10), "Open a file");
  EXPECT_STREQ(bar->SetHelpString(90, "Who made this"), "Who made this");
  EXPECT_EQ(bar->GetHelpString(91), nullptr);

  NotingFrame frame(nullptr, "Main", 0, 0, 300, 200);
  frame.SetMenuBar(bar);
  EXPECT_EQ(bar->controlHandle, GetMenu(frame.Handle()));
  char* first = bar->GetLabel(10);
  // The second copy is taken while the first still exists; after a delete the allocator could hand
  // out the same address again.
  char* second = bar->GetLabel(10);
  EXPECT_STREQ(first, "&Open\tCtrl+O");
  EXPECT_NE(first, second);  // a new copy each time
  delete[] first;
  delete[] second;
  EXPECT_EQ(bar->GetLabel(55), nullptr);
  bar->SetLabel(90, "&About this");
  char* about = bar->GetLabel(90);
  EXPECT_STREQ(about, "&About this");
  delete[] about;

  // The calls ending in Top take a position on the bar counted from 0, while Enable and SetLabel
  // take a command id.
  bar->SetLabelTop(1, "&Assistance");
  char* top = bar->GetLabelTop(1);
  EXPECT_STREQ(top, "&Assistance");
  delete[] top;
  EXPECT_EQ(GetSubMenu(bar->controlHandle, 1), help->attachedHandle);

  bar->EnableTop(0, false);
  EXPECT_TRUE(GetMenuState(bar->controlHandle, 0, MF_BYPOSITION) & MF_GRAYED);
  bar->Enable(10, false);
  EXPECT_TRUE(GetMenuState(file->attachedHandle, 10, MF_BYCOMMAND) & MF_GRAYED);
}

// ---- pop-up menus ----

struct Chosen {
  kvGenericWindow* menu;
  int16_t type;
  int16_t id;
};
// Shared by all tests here because the command function is a plain function without an object to
// store into; SetUp empties it.
std::vector<Chosen> chosen;

void NoteChoice(kvGenericWindow* menu, kvCommandEvent* event) {
  chosen.push_back({menu, event->eventType, event->GetSelection()});
}

class PopupMenus : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    chosen.clear();
    frame = new NotingFrame(nullptr, "Main", 0, 0, 400, 300);
    frame->Show(true);
    canvas = new EventWindow(frame, 10, 10, 200, 150, kvKIND_CANVAS, "kvCanvasClass");
    menu = new kvMenu("Pick", NoteChoice);
    menu->Append(5, "&Red", nullptr, false);
    menu->Append(6, "&Blue", nullptr, false);
  }
  void TearDown() override {
    // The menu is on no bar, so the fixture deletes it. A test that deletes it earlier must set
    // the pointer to null.
    delete menu;
    delete frame;
    LibraryTest::TearDown();
  }
  // As a member it is constructed before SetUp and destroyed after TearDown, so it outlasts the
  // windows made and deleted there.
  ScriptedApp app;
  NotingFrame* frame = nullptr;
  EventWindow* canvas = nullptr;
  kvMenu* menu = nullptr;
};

TEST_F(PopupMenus, TheChosenEntryReachesTheMenusCommandFunctionAsAMenuCommand) {
  // Each PopupMenu call uses up one line of the script: the first picks by id, the second by
  // label, and the third dismisses the menu.
  ASSERT_TRUE(w16::LoadScript("popup 6\npopup \"Red\"\npopup cancel\n"));
  EXPECT_EQ(canvas->PopupMenu(menu, 20.7f, 30.2f), 1);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].menu, menu);
  EXPECT_EQ(chosen[0].type, kvEVENT_MENU_COMMAND);
  EXPECT_EQ(chosen[0].id, 6);
  EXPECT_EQ(kvPendingPopupMenu, nullptr);

  canvas->PopupMenu(menu, 0, 0);
  canvas->PopupMenu(menu, 0, 0);  // dismissed: nothing chosen
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[1].id, 5);
  EXPECT_TRUE(frame->commands.empty());  // the frame's menu commands are not involved
}

TEST_F(PopupMenus, ThePopUpIsShownAtTheWindowPointOnTheScreen) {
  ASSERT_TRUE(w16::LoadScript("popup cancel\n"));
  w16::SetTrace(true);
  // Empties the trace, so that the later read holds only calls made from here on.
  w16::TakeTrace();
  canvas->PopupMenu(menu, 20.7f, 30.2f);
  // The fractions are cut off, not rounded: 20.7 becomes 20, where rounding would give 21. The
  // point is relative to the canvas until ClientToScreen converts it.
  POINT p{20, 30};
  ClientToScreen(canvas->Handle(), &p);
  std::string expected = "TrackPopupMenu(" + std::to_string(menu->MenuHandle()) + ", " +
                         std::to_string(TPM_LEFTBUTTON) + ", " + std::to_string(p.x) + ", " + std::to_string(p.y) +
                         ", " + std::to_string(canvas->Handle()) + ")";
  bool found = false;
  for (const std::string& call : w16::TakeTrace()) found = found || call == expected;
  w16::SetTrace(false);
  EXPECT_TRUE(found) << expected;
}

// A hook that answers the command before the command function runs.
int16_t Consume(kvEvent*, int16_t) { return 3; }

TEST_F(PopupMenus, ABeforeHookThatAnswersKeepsTheCommandFromTheMenu) {
  AddEventHook(Consume, true, true, true);
  ASSERT_TRUE(w16::LoadScript("popup 5\n"));
  canvas->PopupMenu(menu, 0, 0);
  // The script does pick entry 5, but the hook's nonzero answer ends the handling before
  // NoteChoice is reached.
  EXPECT_TRUE(chosen.empty());
  RemoveEventHook(Consume, true);
}

TEST_F(PopupMenus, AMenuDeletedWhileItIsShownIsNoLongerPending) {
  // Set by hand to stand for a menu being shown, since a scripted pop-up would be over before the
  // test could delete it.
  kvPendingPopupMenu = menu;
  delete menu;
  menu = nullptr;
  EXPECT_EQ(kvPendingPopupMenu, nullptr);
  // A command with the id of "&Red" that arrives late must find no pending menu and return 0,
  // without touching the deleted one.
  EXPECT_EQ(SendMessage(canvas->Handle(), WM_COMMAND, 5, 0), 0);
}

}  // namespace
