// Menus a user browses: the pop-up windows of menus (class "#32768") and
// the tracking of the menu bar and of pop-up menus with the mouse and the
// keyboard. While the user browses, the owner hears WM_INITMENU (a menu bar),
// WM_INITMENUPOPUP before each pop-up opens and WM_MENUSELECT for each item
// reached; when the menus close it hears WM_MENUSELECT 0xFFFF/0 and, for an
// enabled item chosen, a posted WM_COMMAND(id, 0).
#include <algorithm>
#include <cctype>

#include "ctlintern.h"
#include "menuintern.h"
#include "modalintern.h"

namespace w16 {

namespace {

// Runs menus as a modal loop: a Tracker holds the owner, the bar and the stack of open pop-up
// windows, and reads messages until a choice, a dismissal or the end of the owner. Its mouse and
// keyDown turn input into highlighting, opening and choosing; choose only records the id, and loop
// posts the command once the menus are closed. A pop-up window stores just a menu handle and the
// highlighted row. Items and layout are read from the menu again at each use, because the owner's
// handlers may change it while it is open.
constexpr char kClass[] = "#32768";
// In pixels. layout, painting and hit testing share these, and the check mark in paintMenu is
// drawn at offsets that suit a row of this height.
constexpr int kItemH = 18, kSeparatorH = 8, kCheckW = 16, kArrowW = 16;

// sel is the index of the highlighted item, -1 for none.
struct MenuView {
    HMENU menu = 0;
    int sel = -1;
};

MenuView* viewOf(HWND h) { return stateOf<MenuView>(h, kClass); }

// Splits at the first tab: "&Open\tCtrl+O" returns "Open" and gives "Ctrl+O" in accel. accel may
// be null.
std::string label(const std::string& text, std::string* accel) {
    size_t tab = text.find('\t');
    if (accel) *accel = tab == std::string::npos ? "" : text.substr(tab + 1);
    return withoutPrefix(tab == std::string::npos ? text : text.substr(0, tab), nullptr);
}

// A grayed item still counts, so the highlight can stand on it; choose is what refuses it.
bool selectable(const MenuEntry& e) { return !(e.flags & MF_SEPARATOR); }
bool enabled(const MenuEntry& e) { return !(e.flags & (MF_GRAYED | MF_DISABLED)); }

// The items' rectangles in the window's client area, and the width they need.
std::vector<RECT> layout(HMENU menu, int* width) {
    std::vector<MenuEntry> items = menuEntries(menu);
    int w = 80;
    for (const MenuEntry& e : items) {
        std::string accel, l = label(e.text, &accel);
        // Counts 8 pixels a character: "&Open\tCtrl+O" needs 16 + (4 + 6) * 8 + 16 + 16 = 128. The
        // extra 16 part the text from its accelerator. No menu is narrower than 80.
        w = std::max(w, kCheckW + static_cast<int>(l.size() + accel.size()) * 8 + (accel.empty() ? 0 : 16) + kArrowW);
    }
    std::vector<RECT> rects;
    int y = 0;
    for (const MenuEntry& e : items) {
        int h = (e.flags & MF_SEPARATOR) ? kSeparatorH : kItemH;
        // The rows follow one another without gaps: an item, a separator and an item have their
        // tops at 0, 18 and 26.
        rects.push_back(RECT{0, y, w, y + h});
        y += h;
    }
    if (width) *width = w;
    return rects;
}

void paintMenu(HWND h) {
    paintControl(h, CTLCOLOR_LISTBOX, [h](HDC dc, const RECT& r, HBRUSH) {
        MenuView* v = viewOf(h);
        if (!v) return;
        DcPainter p(dc);
        p.fill(r, COLOR_MENU);
        SetBkMode(dc, TRANSPARENT);
        std::vector<MenuEntry> items = menuEntries(v->menu);
        std::vector<RECT> rects = layout(v->menu, nullptr);
        for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
            const MenuEntry& e = items[i];
            RECT row = rects[i];
            // Widened to the painted area, so the highlight and the accelerator reach its right
            // edge.
            row.right = r.right;
            if (e.flags & MF_SEPARATOR) {
                int y = (row.top + row.bottom) / 2;
                p.fill(RECT{row.left + 1, y, row.right - 1, y + 1}, COLOR_WINDOWFRAME);
                continue;
            }
            bool on = static_cast<int>(i) == v->sel;
            if (on) p.fill(row, COLOR_HIGHLIGHT);
            int colour = !enabled(e) ? COLOR_GRAYTEXT : on ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
            SetTextColor(dc, GetSysColor(colour));
            std::string accel;
            label(e.text, &accel);
            size_t tab = e.text.find('\t');
            // Passed with its marks, unlike the text label returns, which serves for measuring.
            drawControlText(dc, row.left + kCheckW, row.top + 1, tab == std::string::npos ? e.text : e.text.substr(0, tab), true);
            if (!accel.empty())
                TextOut(dc, row.right - kArrowW - static_cast<int>(accel.size()) * 8, row.top + 1, accel.c_str(),
                        static_cast<int>(accel.size()));
            if (e.flags & MF_CHECKED) {  // a check mark
                // Two strokes from the middle of the row: three columns stepping down, then five
                // stepping up.
                int x = row.left + 4, y = row.top + 9;
                for (int k = 0; k < 3; ++k) p.fill(RECT{x + k, y + k - 1, x + k + 1, y + k + 1}, colour);
                for (int k = 0; k < 5; ++k) p.fill(RECT{x + 3 + k, y + 1 - k, x + 4 + k, y + 3 - k}, colour);
            }
            if (e.flags & MF_POPUP) p.arrow(RECT{row.right - kArrowW, row.top, row.right, row.bottom}, ArrowRight, colour);
        }
    });
}

LRESULT CALLBACK menuWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    switch (msg) {
        case WM_CREATE: {
            auto v = std::make_shared<MenuView>();
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
            // The parameter points to a local variable of openPopup, so the handle is copied here,
            // while CreateWindowEx is still running.
            if (cs && cs->lpCreateParams) v->menu = *static_cast<HMENU*>(cs->lpCreateParams);
            w->control = v;
            return 0;
        }
        case WM_PAINT:
            paintMenu(h);
            return 0;
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

// One level of the open menus and the window that shows it.
struct Open {
    HMENU menu = 0;
    HWND wnd = 0;
};

class Tracker;
// The innermost tracker, or null; menuBarHighlight reads it to tell which title is highlighted.
Tracker* current = nullptr;

// Lives on the stack of the track functions below for one round of browsing. Trackers may nest,
// when a handler opens another menu, and must end in reverse order, as stack objects do.
class Tracker {
public:
    Tracker(HWND owner, HMENU bar) : owner_(owner), bar_(bar) { previous_ = current, current = this; }
    ~Tracker() {
        for (Open& o : open_)
            if (IsWindow(o.wnd)) DestroyWindow(o.wnd);
        // Put back before the repaint, so the bar no longer finds this tracker and loses its
        // highlight.
        current = previous_;
        if (bar_) nonClientChanged(owner_);
    }

    int barSel() const { return barSel_; }
    HWND owner() const { return owner_; }

    void startBar(POINT press) {
        sendMsg(owner_, WM_INITMENU, bar_, 0);
        int i = barItemAt(press);
        // A press that hits no title leaves barSel_ at -1, and loop then ends at once with only
        // the closing message.
        if (i >= 0) selectBar(i, true);
        loop();
    }

    // The bar entered from the keyboard: a title highlighted (F10) or its
    // menu opened (Alt and the title's letter).
    void startKeys(int index, bool openIt) {
        sendMsg(owner_, WM_INITMENU, bar_, 0);
        // The handler of WM_INITMENU may have destroyed the owner.
        if (!win(owner_)) return;
        if (openIt) openFromBar(index);
        else selectBar(index, false);
        loop();
    }

    void startPopup(HMENU menu, POINT at) {
        openPopup(menu, at, 0);
        loop();
    }

private:
    // Takes a screen point. -1 means no title there, or no bar at all for a pop-up tracked alone.
    int barItemAt(POINT p) {
        Window* w = win(owner_);
        if (!w || !bar_) return -1;
        std::vector<RECT> r = menuBarItemRects(w);
        for (size_t i = 0; i < r.size(); ++i)
            if (PtInRect(&r[i], p)) return static_cast<int>(i);
        return -1;
    }

    void select(size_t level, int item) {
        MenuView* v = viewOf(open_[level].wnd);
        // The same item again does nothing, so moving the mouse within a row repeats no message.
        if (!v || v->sel == item) return;
        v->sel = item;
        invalidateWindow(win(open_[level].wnd), nullptr, false);
        std::vector<MenuEntry> items = menuEntries(open_[level].menu);
        // An item of -1 clears the highlight and sends nothing.
        if (item < 0 || item >= static_cast<int>(items.size())) return;
        const MenuEntry& e = items[static_cast<size_t>(item)];
        if (e.flags & MF_POPUP)
            sendMsg(owner_, WM_MENUSELECT, e.popup, MAKELPARAM((e.flags & 0xFF) | MF_POPUP | MF_HILITE, open_[level].menu));
        else
            sendMsg(owner_, WM_MENUSELECT, e.id, MAKELPARAM(e.flags | MF_HILITE, open_[level].menu));
    }

    // Closes the innermost pop-up first, down to the given level; level 0 closes them all.
    void closeFrom(size_t level) {
        while (open_.size() > level) {
            if (IsWindow(open_.back().wnd)) DestroyWindow(open_.back().wnd);
            open_.pop_back();
        }
        // Gives the mouse back to the outermost pop-up that stays, so presses outside the menus
        // still reach the loop. With none left, the caller has to set the capture.
        if (!open_.empty() && IsWindow(open_.front().wnd)) SetCapture(open_.front().wnd);
    }

    void openPopup(HMENU menu, POINT at, int indexInParent) {
        if (!win(owner_)) return;
        // Sent before the layout is computed, since the owner may fill the menu in answer to it.
        // For a pop-up tracked alone TrackPopupMenu has sent this message already, so its first
        // level skips it.
        if (!open_.empty() || bar_) sendMsg(owner_, WM_INITMENUPOPUP, menu, MAKELPARAM(indexInParent, 0));
        int width = 80;
        std::vector<RECT> rects = layout(menu, &width);
        int height = rects.empty() ? kItemH : rects.back().bottom;
        // One pixel of border on each side.
        int w = width + 2, h = height + 2;
        // Moved left or up to stay on the screen: on one 640 wide, a menu 130 wide wanted at 600
        // opens at 510. The limit to 0 below serves a menu larger than the screen.
        int x = std::min(at.x, kScreenW - w), y = std::min(at.y, kScreenH - h);
        HMENU param = menu;
        HWND wnd = CreateWindowEx(0, kClass, "", WS_POPUP | WS_BORDER, std::max(0, x), std::max(0, y), w, h, owner_, 0,
                                  0, &param);
        if (!wnd) return;
        // Shown without being activated, so the owner keeps its active look while the user
        // browses.
        ShowWindow(wnd, SW_SHOWNA);
        open_.push_back(Open{menu, wnd});
        SetCapture(open_.front().wnd);
    }

    // The item was reached before the owner's highlight handler ran, which
    // may have taken it (or its pop-up) out of the menu.
    void openSubmenu(size_t level, int item) {
        if (level >= open_.size()) return;
        std::vector<MenuEntry> items = menuEntries(open_[level].menu);
        if (item < 0 || item >= static_cast<int>(items.size())) return;
        const MenuEntry& e = items[static_cast<size_t>(item)];
        if (!IsMenu(e.popup)) return;
        if (!(e.flags & MF_POPUP) || !enabled(e)) return;
        // Already open from this item: left alone, otherwise each mouse move over the item would
        // close and reopen it.
        if (open_.size() > level + 1 && open_[level + 1].menu == e.popup) return;
        closeFrom(level + 1);
        RECT wr;
        GetWindowRect(open_[level].wnd, &wr);
        std::vector<RECT> rects = layout(open_[level].menu, nullptr);
        // Its top is level with the item's row, and it overlaps the parent by two pixels.
        openPopup(e.popup, POINT{wr.right - 2, wr.top + rects[static_cast<size_t>(item)].top}, item);
    }

    void selectBar(int i, bool openIt) {
        // The old title's pop-ups go first, so there is never more than one chain open.
        closeFrom(0);
        barSel_ = i;
        nonClientChanged(owner_);
        std::vector<MenuEntry> items = menuEntries(bar_);
        if (i < 0 || i >= static_cast<int>(items.size())) return;
        // Refers to the local copy of the items, so it stays good while the handler below changes
        // the bar.
        const MenuEntry& e = items[static_cast<size_t>(i)];
        if (e.flags & MF_POPUP)
            sendMsg(owner_, WM_MENUSELECT, e.popup, MAKELPARAM((e.flags & 0xFF) | MF_POPUP | MF_HILITE, bar_));
        else
            sendMsg(owner_, WM_MENUSELECT, e.id, MAKELPARAM(e.flags | MF_HILITE, bar_));
        if (!win(owner_)) return;
        // The owner's highlight handler may have changed the bar or
        // destroyed the pop-up: a title that is gone opens nothing.
        std::vector<RECT> rects = menuBarItemRects(win(owner_));
        if (openIt && (e.flags & MF_POPUP) && enabled(e) && static_cast<size_t>(i) < rects.size() &&
            IsMenu(e.popup)) {
            RECT r = rects[static_cast<size_t>(i)];
            openPopup(e.popup, POINT{r.left, r.bottom}, i);
        }
        // No pop-up took the mouse, so the owner captures it and the loop keeps hearing moves and
        // presses.
        if (open_.empty()) SetCapture(owner_);
    }

    // A title of the bar reached by the keyboard: its menu opens with the
    // first item picked.
    void openFromBar(int i) {
        selectBar(i, true);
        // No pop-up is open when the title has none or is disabled, and step needs at least one.
        if (!open_.empty()) step(1);
    }

    // The open menu and item under a screen point, topmost first.
    bool menuAt(POINT p, size_t* level, int* item) {
        // From the innermost outwards, because a deeper pop-up lies over its parent.
        for (size_t l = open_.size(); l-- > 0;) {
            RECT wr;
            GetWindowRect(open_[l].wnd, &wr);
            if (!PtInRect(&wr, p)) continue;
            *level = l;
            *item = -1;
            // The rectangles of layout are in client coordinates, so the screen point is
            // converted.
            POINT c = p;
            ScreenToClient(open_[l].wnd, &c);
            std::vector<RECT> rects = layout(open_[l].menu, nullptr);
            std::vector<MenuEntry> items = menuEntries(open_[l].menu);
            // On a separator the item stays -1 while the result is still true, so a press there
            // counts as inside the menu and does not close it.
            for (size_t i = 0; i < rects.size(); ++i)
                if (c.y >= rects[i].top && c.y < rects[i].bottom && selectable(items[i])) *item = static_cast<int>(i);
            return true;
        }
        return false;
    }

    void choose(HMENU menu, int item) {
        std::vector<MenuEntry> items = menuEntries(menu);
        if (item < 0 || item >= static_cast<int>(items.size())) return;
        const MenuEntry& e = items[static_cast<size_t>(item)];
        // Such an item leaves done_ unset, so the menus stay open.
        if ((e.flags & (MF_POPUP | MF_SEPARATOR)) || !enabled(e)) return;
        // Only noted here; loop sends the command once the pop-ups are gone.
        chosen_ = e.id;
        haveChoice_ = true;
        done_ = true;
    }

    void mouse(const MSG& m) {
        size_t level;
        int item;
        bool inMenu = menuAt(m.pt, &level, &item);
        // A pop-up lying over the bar hides the titles beneath it.
        int barItem = inMenu ? -1 : barItemAt(m.pt);
        switch (m.message) {
            case WM_MOUSEMOVE:
                if (inMenu) {
                    if (item >= 0) {
                        // A deeper pop-up stays only while the mouse is on the item it belongs to;
                        // over another item it closes before the highlight moves.
                        if (open_.size() > level + 1) {
                            std::vector<MenuEntry> items = menuEntries(open_[level].menu);
                            if (!(items[static_cast<size_t>(item)].flags & MF_POPUP) ||
                                open_[level + 1].menu != items[static_cast<size_t>(item)].popup)
                                closeFrom(level + 1);
                        }
                        select(level, item);
                        openSubmenu(level, item);
                    }
                } else if (barItem >= 0 && barItem != barSel_ && (!open_.empty() || (m.wParam & MK_LBUTTON))) {
                    // Titles follow the mouse once a menu is open, or while the left button is
                    // held.
                    selectBar(barItem, true);
                } else if (!open_.empty() && open_.size() == 1) {
                    // Off the menus the highlight goes out when a single one is open. With several
                    // open it stays, as it marks the way to the inner ones.
                    select(0, -1);
                }
                return;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                // Nothing is chosen on the press; that waits for the release, so both clicking and
                // dragging to an item work.
                if (inMenu) return;
                if (barItem >= 0) {
                    if (barItem == barSel_ && !open_.empty()) done_ = true;  // the open title again closes it
                    else selectBar(barItem, true);
                    return;
                }
                done_ = true;  // a press outside the menus
                return;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
                // A bar title without a pop-up can be chosen as well; for one with a pop-up choose
                // does nothing, so releasing the button after opening it leaves it open.
                if (inMenu && item >= 0) choose(open_[level].menu, item);
                else if (barItem >= 0 && barItem == barSel_) choose(bar_, barItem);
                return;
            default:
                return;
        }
    }

    // -1 also when the pop-up's window has been destroyed.
    int selected(size_t level) {
        MenuView* v = viewOf(open_[level].wnd);
        return v ? v->sel : -1;
    }

    // Whether the menu's item there opens a pop-up; false for an item that
    // is gone (a handler may have changed the menu since it was reached).
    bool opensPopup(HMENU menu, int item) {
        std::vector<MenuEntry> items = menuEntries(menu);
        return item >= 0 && item < static_cast<int>(items.size()) && (items[static_cast<size_t>(item)].flags & MF_POPUP);
    }

    // The bar title that many places along from the one highlighted; -1 when
    // the bar is empty.
    int barStep(int by) {
        int n = bar_ ? GetMenuItemCount(bar_) : 0;
        // The second remainder makes a step to the left wrap: with four titles, from 0 by -1 gives
        // (-1 + 4) % 4 = 3.
        return n > 0 ? ((barSel_ + by) % n + n) % n : -1;
    }

    // Moves the highlight in the innermost menu, wrapping at the ends. Needs at least one open
    // menu.
    void step(int by) {
        size_t level = open_.size() - 1;
        std::vector<MenuEntry> items = menuEntries(open_[level].menu);
        int n = static_cast<int>(items.size());
        if (n == 0) return;
        int i = selected(level);
        for (int k = 0; k < n; ++k) {
            // With nothing highlighted, down starts at the first item and up at the last.
            // Otherwise, among five items, one down from 4 gives 9 % 5... wraps to 0. Separators
            // are stepped over, with at most one try for each item.
            i = i < 0 ? (by > 0 ? 0 : n - 1) : (i + by + n) % n;
            if (selectable(items[static_cast<size_t>(i)])) break;
        }
        closeFrom(level + 1);
        select(level, i);
    }

    void keyDown(WPARAM vk) {
        // Down or Enter opens the title's menu, while Left and Right only move the highlight. The
        // call barStep(1) here just tests that the bar is not empty.
        if (open_.empty()) {  // a title of the bar is highlighted
            if (vk == VK_ESCAPE) done_ = true;
            else if ((vk == VK_DOWN || vk == VK_RETURN) && barSel_ >= 0) openFromBar(barSel_);
            else if ((vk == VK_LEFT || vk == VK_RIGHT) && barStep(1) >= 0) selectBar(barStep(vk == VK_LEFT ? -1 : 1), false);
            return;
        }
        // Keys act on the innermost menu.
        size_t level = open_.size() - 1;
        int sel = selected(level);
        switch (vk) {
            case VK_ESCAPE:  // closes the innermost menu; from the bar's, back to its title
                if (open_.size() > 1) {
                    closeFrom(open_.size() - 1);
                } else if (bar_) {
                    // barSel_ keeps its value, so the loop goes on with the title highlighted.
                    closeFrom(0);
                    // closeFrom found no pop-up to give the mouse to.
                    SetCapture(owner_);
                } else {
                    done_ = true;
                }
                return;
            case VK_UP: step(-1); return;
            case VK_DOWN: step(1); return;
            case VK_RIGHT:
                if (opensPopup(open_[level].menu, sel)) {
                    openSubmenu(level, sel);
                    // The sub-menu may not have opened, being disabled or gone; then the highlight
                    // must not move in the parent instead.
                    if (open_.size() > level + 1) step(1);
                } else if (bar_ && barStep(1) >= 0) {
                    // An item without a pop-up sends Right on to the next title of the bar.
                    openFromBar(barStep(1));
                }
                return;
            case VK_LEFT:
                // Goes back one level, or from the first level to the previous title.
                if (open_.size() > 1) closeFrom(open_.size() - 1);
                else if (bar_ && barStep(-1) >= 0) openFromBar(barStep(-1));
                return;
            case VK_RETURN:
                if (sel < 0) return;
                if (opensPopup(open_[level].menu, sel)) {
                    openSubmenu(level, sel);
                    if (open_.size() > level + 1) step(1);
                } else {
                    choose(open_[level].menu, sel);
                }
                return;
            default:
                break;
        }
        // A letter chooses the item whose mnemonic it is.
        std::vector<MenuEntry> items = menuEntries(open_[level].menu);
        // The key code of a letter is its capital, hence the conversion before comparing. The
        // first item with the mnemonic wins, and a disabled one is highlighted but not chosen.
        for (size_t i = 0; i < items.size(); ++i) {
            size_t amp = items[i].text.find('&');
            if (amp == std::string::npos || amp + 1 >= items[i].text.size()) continue;
            if (std::toupper(static_cast<unsigned char>(items[i].text[amp + 1])) != static_cast<int>(vk)) continue;
            select(level, static_cast<int>(i));
            if (items[i].flags & MF_POPUP) {
                openSubmenu(level, static_cast<int>(i));
                if (open_.size() > level + 1) step(1);
            } else {
                choose(open_[level].menu, static_cast<int>(i));
            }
            return;
        }
    }

    void loop() {
        MSG m;
        // A bar keeps the loop alive while a title is highlighted, even with no menu open; a
        // pop-up tracked alone ends when its window list is empty.
        while (!done_ && win(owner_) && (bar_ ? barSel_ >= 0 : !open_.empty())) {
            if (!GetMessage(&m, 0, 0, 0)) {
                // WM_QUIT is not for this loop: it is posted again so that the program's own loop
                // ends too.
                PostQuitMessage(m.wParam);
                break;
            }
            // Mouse and key messages are used up here and reach no window; key releases and
            // characters are dropped. The rest is dispatched, so windows go on painting while the
            // menus are open.
            if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) mouse(m);
            else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) keyDown(m.wParam);
            else if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
            else DispatchMessage(&m);
        }
        closeFrom(0);
        // Releases the mouse only if the owner or a menu window has it, since a handler may have
        // given the capture to another window.
        if (GetCapture() && (GetCapture() == owner_ || isSystemClass(win(GetCapture()), kClass))) ReleaseCapture();
        barSel_ = -1;
        if (!win(owner_)) return;
        // The owner hears that the menus closed before the command is posted, and is checked again
        // because this message may destroy it.
        sendMsg(owner_, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
        if (haveChoice_ && win(owner_)) postMsg(owner_, WM_COMMAND, static_cast<WPARAM>(chosen_), 0);
    }

    HWND owner_;
    // 0 for a pop-up tracked alone, which changes when the loop ends and what Escape does.
    HMENU bar_;
    int barSel_ = -1;
    // From the outermost to the innermost; each one after the first was opened from an item of the
    // one before.
    std::vector<Open> open_;
    // done_ ends the loop with or without a choice. haveChoice_ is kept apart from the id, so an
    // item with id 0 can be chosen too.
    bool done_ = false, haveChoice_ = false;
    UINT chosen_ = 0;
    // The tracker that was current before this one, put back by the destructor.
    Tracker* previous_ = nullptr;
};

}  // namespace

void registerMenuWindowClass() { registerControlClass(kClass, menuWindowProc, CS_SAVEBITS); }

// Returns only after the menu has closed; a chosen command is then waiting in the owner's queue.
void trackPopupMenu(HMENU menu, int x, int y, HWND owner) {
    if (!win(owner) || !IsMenu(menu)) return;
    Tracker t(owner, 0);
    t.startPopup(menu, POINT{x, y});
}

void trackMenuBar(HWND owner, POINT press) {
    HMENU bar = GetMenu(owner);
    if (!bar || !win(owner)) return;
    Tracker t(owner, bar);
    t.startBar(press);
}

void trackMenuBarKeys(HWND owner, int key) {
    HMENU bar = GetMenu(owner);
    // An empty bar has no title to highlight.
    if (!bar || !win(owner) || GetMenuItemCount(bar) <= 0) return;
    int index = 0;
    if (key) {  // the title whose mnemonic the letter is
        index = -1;
        std::vector<MenuEntry> items = menuEntries(bar);
        for (size_t i = 0; i < items.size() && index < 0; ++i) {
            size_t amp = items[i].text.find('&');
            if (amp != std::string::npos && amp + 1 < items[i].text.size() &&
                std::toupper(static_cast<unsigned char>(items[i].text[amp + 1])) == std::toupper(key))
                index = static_cast<int>(i);
        }
        // A letter that no title has beeps before a Tracker exists, so the owner gets no menu
        // messages.
        if (index < 0) {
            MessageBeep(0);
            return;
        }
    }
    Tracker t(owner, bar);
    // Key 0 highlights the first title without opening it; a letter opens the title found.
    t.startKeys(index, key != 0);
}

// Answers for the innermost tracker only: -1 when it belongs to another window or no menu is being
// browsed.
int menuBarHighlight(HWND owner) { return current && current->owner() == owner ? current->barSel() : -1; }

}  // namespace w16
