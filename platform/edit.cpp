// The "EDIT" class: a single-line field or, with ES_MULTILINE, lines
// separated by "\r\n". The window text is the buffer. Typing inserts at the
// caret, Backspace and Delete remove a character (a line break counts as
// one), the arrow, Home and End keys move the caret; every change of the
// text, WM_SETTEXT included, sends EN_UPDATE and then EN_CHANGE. The view
// scrolls to keep the caret visible, and a multi-line field follows its own
// scroll bars (EN_VSCROLL, EN_HSCROLL).
#include <algorithm>

#include "ctlintern.h"

namespace w16 {

namespace {

// Runs the edit control on the window's own text, with the caret and view position in a state
// object attached at WM_CREATE. The window procedure passes input to small handlers, which change
// the text through insert() and erase() or move the caret through moveCaret(). Lines are not
// stored but worked out from the text whenever needed, so there is no line table to keep in step.
// Notifications run the parent's code, which may destroy the control, so window and state pointers
// must be looked up again after one.
constexpr char kClass[] = "EDIT";
constexpr size_t kDefaultLimit = 30000;
constexpr int kMargin = 2;

struct EditState : ControlState {
    size_t caret = 0;
    // Counted in bytes, line breaks included. It is checked when text is inserted, not when
    // WM_SETTEXT replaces the whole.
    size_t limit = kDefaultLimit;
    // One value serves all lines, so the view shifts sideways as a whole.
    size_t firstCol = 0;  // the first character shown in each line
    int topLine = 0;      // multi-line: the first line shown
    bool focus = false;
};

// The length leaves out the line break, so start + length is the caret position at the end of the
// line.
struct Line {
    size_t start = 0, length = 0;
};

EditState* stateOfEdit(HWND h) { return stateOf<EditState>(h, kClass); }

bool multiLine(const Window* w) { return (w->style & ES_MULTILINE) != 0; }

// The result always has at least one line, even for empty text, and callers index it without
// checking. "ab\r\ncd" gives {0,2} and {4,2}; a text ending in a break has an empty last line.
std::vector<Line> linesOf(const std::string& t, bool multi) {
    std::vector<Line> out;
    if (!multi) {
        out.push_back(Line{0, t.size()});
        return out;
    }
    size_t start = 0;
    for (;;) {
        size_t nl = t.find('\n', start);
        if (nl == std::string::npos) {
            out.push_back(Line{start, t.size() - start});
            return out;
        }
        // A lone '\n' also ends a line; the '\r' is left out of the length only if it belongs to
        // this line.
        size_t end = nl > start && t[nl - 1] == '\r' ? nl - 1 : nl;
        out.push_back(Line{start, end - start});
        start = nl + 1;
    }
}

int lineOfOffset(const std::vector<Line>& lines, size_t off) {
    // Searches from the end for the last line starting at or before the offset. An offset within a
    // line break thus belongs to the line that the break ends.
    for (size_t i = lines.size(); i-- > 0;)
        if (off >= lines[i].start) return static_cast<int>(i);
    return 0;
}

// The size of the line break or character before and at the caret.
size_t stepBack(const std::string& t, size_t at) {
    if (at == 0) return 0;
    // Both characters must match for a step of 2: in "ab\r\ncd" a step back from 4 leads to 2,
    // while a lone '\n' counts as one.
    return at >= 2 && t[at - 1] == '\n' && t[at - 2] == '\r' ? 2 : 1;
}
size_t stepForward(const std::string& t, size_t at) {
    if (at >= t.size()) return 0;
    return t[at] == '\r' && at + 1 < t.size() && t[at + 1] == '\n' ? 2 : 1;
}

struct View {
    int lineHeight = 16, charWidth = 8;
    int columns = 1, rows = 1;  // what fits in the client area
};

View viewOf(const Window* w, const EditState& s) {
    FontMetrics m = controlMetrics(s.font);
    View v;
    v.lineHeight = std::max(1, m.height);
    v.charWidth = std::max(1, m.aveWidth);
    // At least one column and row are reported, even for a tiny window, so the scrolling sums stay
    // valid. A width of 100 with characters 8 wide gives (100 - 4) / 8 = 12 columns.
    v.columns = std::max(1, (clientWidth(w) - 2 * kMargin) / v.charWidth);
    v.rows = std::max(1, (clientHeight(w) - 2) / v.lineHeight);
    return v;
}

// Keeps the caret in view and the scroll bars of a multi-line field in step.
void scrollToCaret(HWND h) {
    Window* w = win(h);
    EditState* s = stateOfEdit(h);
    if (!w || !s) return;
    View v = viewOf(w, *s);
    std::vector<Line> lines = linesOf(w->text, multiLine(w));
    int line = lineOfOffset(lines, s->caret);
    size_t col = s->caret - lines[static_cast<size_t>(line)].start;
    if (col < s->firstCol) s->firstCol = col;
    // Moves the view just far enough: with 10 columns from 0 and the caret at column 12, firstCol
    // becomes 3 and columns 3 to 12 are shown.
    if (col > s->firstCol + static_cast<size_t>(v.columns) - 1) s->firstCol = col - static_cast<size_t>(v.columns) + 1;
    if (line < s->topLine) s->topLine = line;
    if (line >= s->topLine + v.rows) s->topLine = line - v.rows + 1;
    if (!multiLine(w)) return;
    int longest = 0;
    for (const Line& l : lines) longest = std::max(longest, static_cast<int>(l.length));
    if (w->style & WS_VSCROLL) {
        // The range ends at the last line's index, not a page earlier, so that line can be
        // scrolled up to the top.
        SetScrollRange(h, SB_VERT, 0, std::max(0, static_cast<int>(lines.size()) - 1), FALSE);
        SetScrollPos(h, SB_VERT, s->topLine, TRUE);
    }
    if (w->style & WS_HSCROLL) {
        SetScrollRange(h, SB_HORZ, 0, longest, FALSE);
        SetScrollPos(h, SB_HORZ, static_cast<int>(s->firstCol), TRUE);
    }
}

void redraw(HWND h) {
    if (Window* w = win(h)) invalidateWindow(w, nullptr, false);
}

// The text changed: redraw, then EN_UPDATE and EN_CHANGE to the parent.
void changed(HWND h) {
    scrollToCaret(h);
    redraw(h);
    notifyParent(h, EN_UPDATE);
    // The parent may have destroyed the window while handling EN_UPDATE.
    if (win(h)) notifyParent(h, EN_CHANGE);
}

void insert(HWND h, const std::string& s) {
    Window* w = win(h);
    EditState* e = stateOfEdit(h);
    if (!w || !e || s.empty()) return;
    // Text that doesn't fit is refused as a whole: with a limit of 5 and four characters present,
    // a two-byte line break inserts nothing and sends EN_MAXTEXT.
    if (w->text.size() + s.size() > e->limit) {
        notifyParent(h, EN_MAXTEXT);
        return;
    }
    e->caret = std::min(e->caret, w->text.size());
    w->text.insert(e->caret, s);
    // The caret must move before changed(), which scrolls to it. Neither pointer is used after
    // that call.
    e->caret += s.size();
    changed(h);
}

void erase(HWND h, size_t at, size_t n) {
    Window* w = win(h);
    EditState* e = stateOfEdit(h);
    // A length of 0 comes from Backspace at the start or Delete at the end; it changes nothing and
    // sends no notification.
    if (!w || !e || n == 0 || at >= w->text.size()) return;
    w->text.erase(at, n);
    e->caret = at;
    changed(h);
}

void moveCaret(HWND h, size_t to) {
    Window* w = win(h);
    EditState* e = stateOfEdit(h);
    if (!w || !e) return;
    e->caret = std::min(to, w->text.size());
    scrollToCaret(h);
    redraw(h);
}

void key(HWND h, WPARAM vk) {
    Window* w = win(h);
    EditState* e = stateOfEdit(h);
    if (!w || !e) return;
    const std::string& t = w->text;
    std::vector<Line> lines = linesOf(t, multiLine(w));
    int line = lineOfOffset(lines, e->caret);
    const Line& cur = lines[static_cast<size_t>(line)];
    size_t col = e->caret - cur.start;
    // Keeps the column when changing lines, but stops at the end of a shorter one: from column 10
    // to a line of 4 characters the caret lands at 4. The column isn't remembered, so the next
    // move starts from 4.
    auto toLine = [&](int n) {
        n = std::clamp(n, 0, static_cast<int>(lines.size()) - 1);
        const Line& l = lines[static_cast<size_t>(n)];
        moveCaret(h, l.start + std::min(col, l.length));
    };
    int page = viewOf(w, *e).rows;
    // Each key performs a single action, because the lines and the current line computed above no
    // longer match the text after an erase.
    switch (vk) {
        case VK_LEFT: moveCaret(h, e->caret - stepBack(t, e->caret)); break;
        case VK_RIGHT: moveCaret(h, e->caret + stepForward(t, e->caret)); break;
        case VK_HOME: moveCaret(h, cur.start); break;
        case VK_END: moveCaret(h, cur.start + cur.length); break;
        case VK_UP: if (multiLine(w)) toLine(line - 1); break;
        case VK_DOWN: if (multiLine(w)) toLine(line + 1); break;
        case VK_PRIOR: if (multiLine(w)) toLine(line - page); break;
        case VK_NEXT: if (multiLine(w)) toLine(line + page); break;
        case VK_DELETE: erase(h, e->caret, stepForward(t, e->caret)); break;
        default: break;
    }
}

void character(HWND h, int ch) {
    Window* w = win(h);
    EditState* e = stateOfEdit(h);
    if (!w || !e) return;
    if (ch == 8) {
        size_t n = stepBack(w->text, e->caret);
        erase(h, e->caret - n, n);
    } else if (ch == 13) {
        // Stored as two bytes that stepBack() and stepForward() later treat as one. A single-line
        // field ignores Enter and Tab.
        if (multiLine(w)) insert(h, "\r\n");
    } else if (ch == 9) {
        if (multiLine(w)) insert(h, "\t");
    } else if (ch >= 32 && ch != 127) {
        insert(h, std::string(1, static_cast<char>(ch)));
    }
}

// The scroll bars of a multi-line field move its view.
void scrolled(HWND h, bool vertical, WPARAM code, int pos) {
    Window* w = win(h);
    EditState* e = stateOfEdit(h);
    if (!w || !e || code == SB_ENDSCROLL) return;
    notifyParent(h, vertical ? EN_VSCROLL : EN_HSCROLL);
    // The notification may have destroyed the control, so both pointers are fetched afresh.
    if (!(w = win(h)) || !(e = stateOfEdit(h))) return;
    std::vector<Line> lines = linesOf(w->text, multiLine(w));
    View v = viewOf(w, *e);
    int last = vertical ? static_cast<int>(lines.size()) - 1 : 0;
    if (!vertical)
        for (const Line& l : lines) last = std::max(last, static_cast<int>(l.length));
    int at = vertical ? e->topLine : static_cast<int>(e->firstCol);
    int step = vertical ? v.rows : v.columns;
    switch (code) {
        // The vertical and horizontal codes share their values, so line up also means line left
        // and one switch serves both bars.
        case SB_LINEUP: at -= 1; break;
        case SB_LINEDOWN: at += 1; break;
        case SB_PAGEUP: at -= step; break;
        case SB_PAGEDOWN: at += step; break;
        case SB_THUMBTRACK: case SB_THUMBPOSITION: at = pos; break;
        case SB_TOP: at = 0; break;
        case SB_BOTTOM: at = last; break;
        default: break;
    }
    at = std::clamp(at, 0, std::max(0, last));
    // Only the view moves. The caret may end up out of sight until the next key or change scrolls
    // back to it.
    if (vertical) e->topLine = at;
    else e->firstCol = static_cast<size_t>(at);
    SetScrollPos(h, vertical ? SB_VERT : SB_HORZ, at, TRUE);
    redraw(h);
}

size_t offsetAt(const Window* w, const EditState& e, int x, int y) {
    View v = viewOf(w, e);
    std::vector<Line> lines = linesOf(w->text, multiLine(w));
    // The 1 taken off y matches the one-pixel top offset that paint() uses for multi-line fields.
    int line = multiLine(w) ? e.topLine + std::max(0, y - 1) / v.lineHeight : 0;
    line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
    const Line& l = lines[static_cast<size_t>(line)];
    // Half a character is added so that a click picks the nearer gap: with characters 8 wide, x 13
    // gives column 1 and x 15 gives column 2.
    int col = static_cast<int>(e.firstCol) + std::max(0, x - kMargin + v.charWidth / 2) / v.charWidth;
    return l.start + std::min(static_cast<size_t>(col), l.length);
}

void paint(HWND h) {
    paintControl(h, CTLCOLOR_EDIT, [h](HDC dc, const RECT& r, HBRUSH brush) {
        Window* w = win(h);
        EditState* e = stateOfEdit(h);
        if (!w || !e) return;
        FillRect(dc, &r, brush);
        if (w->style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        View v = viewOf(w, *e);
        bool multi = multiLine(w);
        std::vector<Line> lines = linesOf(w->text, multi);
        // A single line is centred vertically: in a client area 20 high, text 16 high starts at 2.
        int top = multi ? 1 : std::max(0, (r.bottom - v.lineHeight) / 2);
        int caretLine = lineOfOffset(lines, e->caret);
        // One row more than fits is drawn, so that a partly visible line at the bottom isn't left
        // blank; the extra column below does the same at the right.
        for (int i = multi ? e->topLine : 0, row = 0; i < static_cast<int>(lines.size()) && row < v.rows + 1;
             ++i, ++row) {
            const Line& l = lines[static_cast<size_t>(i)];
            int y = top + row * v.lineHeight;
            if (l.length > e->firstCol) {
                size_t n = std::min(l.length - e->firstCol, static_cast<size_t>(v.columns + 1));
                TextOut(dc, kMargin, y, w->text.c_str() + l.start + e->firstCol, static_cast<int>(n));
            }
            if (e->focus && i == caretLine) {
                // Computed with signed values because the caret can lie left of the view: column 3
                // with firstCol 5 gives x -14, outside the client area.
                int x = kMargin + (static_cast<int>(e->caret - l.start) - static_cast<int>(e->firstCol)) * v.charWidth;
                RECT caret{x, y, x + 1, y + v.lineHeight};
                FillRect(dc, &caret, static_cast<HBRUSH>(COLOR_WINDOWTEXT + 1));
            }
        }
    });
}

LRESULT dialogCode(const Window* w, LPARAM lp) {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    // Enter is claimed only for the very key message being asked about, so a general query with no
    // message does not ask for all keys.
    if (multiLine(w) && (w->style & ES_WANTRETURN) && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
        code |= DLGC_WANTALLKEYS;
    return code;
}

LRESULT CALLBACK editProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        auto s = std::make_shared<EditState>();
        s->caret = w->text.size();
        w->control = s;
        return 0;
    }
    EditState* e = stateOfEdit(h);
    // Until WM_CREATE has attached the state, messages get the default treatment.
    if (!e) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
        case WM_PAINT:
            paint(h);
            return 0;
        case WM_SETTEXT:
            // A null pointer empties the field. The caret and view are reset before changed(),
            // which relies on a caret inside the text.
            w->text = lp ? reinterpret_cast<const char*>(lp) : "";
            e->caret = w->text.size();
            e->firstCol = 0;
            e->topLine = 0;
            changed(h);
            return TRUE;
        case WM_SIZE:
            scrollToCaret(h);
            return 0;
        case WM_CHAR:
            character(h, wp & 0xFF);
            return 0;
        case WM_KEYDOWN:
            key(h, wp);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (GetFocus() != h) SetFocus(h);
            // Taking the focus sends messages whose handlers may destroy the control, hence the
            // new lookup. The 16-bit casts keep negative coordinates negative.
            if ((w = win(h)) && (e = stateOfEdit(h)))
                moveCaret(h, offsetAt(w, *e, static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))));
            return 0;
        case WM_SETFOCUS:
            e->focus = true;
            redraw(h);
            notifyParent(h, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            e->focus = false;
            redraw(h);
            notifyParent(h, EN_KILLFOCUS);
            return 0;
        case WM_VSCROLL:
        case WM_HSCROLL:
            scrolled(h, msg == WM_VSCROLL, wp, static_cast<int16_t>(LOWORD(lp)));
            return 0;
        case WM_SETFONT:
            e->font = wp;
            scrollToCaret(h);
            if (LOWORD(lp)) redraw(h);
            return 0;
        case WM_GETDLGCODE:
            return dialogCode(w, lp);
        case EM_LIMITTEXT:
            // Zero asks for the largest limit, 65535 bytes, not for a field that takes nothing.
            e->limit = wp ? wp : 0xFFFF;
            return 0;
        default: {
            LRESULT r;
            if (commonControlMessage(h, e, msg, wp, lp, &r)) return r;
            return DefWindowProc(h, msg, wp, lp);
        }
    }
}

std::string dumpEdit(const Window* w, const std::string& in) {
    const auto* e = static_cast<const EditState*>(w->control.get());
    if (!e) return "";
    return in + "  edit caret " + std::to_string(e->caret) + (multiLine(w) ? " multi-line" : "") + "\n";
}

}  // namespace

void registerEditClass() {
    WndClass* c = registerControlClass(kClass, editProc, CS_DBLCLKS);
    // With this hook, the state dump shows the caret offset beneath each edit window.
    c->dumpState = dumpEdit;
}

}  // namespace w16
