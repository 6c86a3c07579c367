// The "STATIC" class: text, left, centred or right within the control, one
// line per '\n', with '&' marking a mnemonic unless SS_NOPREFIX; drawn in
// the colours the parent gives (WM_CTLCOLOR with CTLCOLOR_STATIC). Mouse
// input passes through to the window beneath.
#include "ctlintern.h"

namespace w16 {

namespace {

// Paints a label line by line and leaves most other messages to the shared control code or
// DefWindowProc. WM_CREATE attaches the state that later messages look up; without it they go
// straight to DefWindowProc. Painting reads the window's text and style afresh each time, so a
// text change needs just an invalidation.
constexpr char kClass[] = "STATIC";

struct StaticState : ControlState {};

StaticState* stateOfStatic(HWND h) { return stateOf<StaticState>(h, kClass); }

void paint(HWND h) {
    paintControl(h, CTLCOLOR_STATIC, [h](HDC dc, const RECT& r, HBRUSH brush) {
        Window* w = win(h);
        if (!w) return;
        FillRect(dc, &r, brush);
        if (w->style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        bool prefix = !(w->style & SS_NOPREFIX);
        int align = static_cast<int>(w->style & 3);
        int y = r.top;
        size_t start = 0;
        const std::string text = w->text;
        // The test is <= so that empty text makes one pass and a trailing '\n' gives a last empty
        // line; start then becomes size + 1 and ends the loop.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            // Lets text with "\r\n" line ends draw without the stray '\r'.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Measured without the '&' marks, which would otherwise widen the line and shift
            // centred or right-aligned text.
            SIZE ts = textSize(dc, prefix ? withoutPrefix(line, nullptr) : line);
            int x = align == SS_CENTER ? (r.right - ts.cx) / 2 : align == SS_RIGHT ? r.right - ts.cx : 0;
            if (!line.empty()) drawControlText(dc, x, y, line, prefix);
            y += ts.cy;
            start = end + 1;
        }
    });
}

LRESULT CALLBACK staticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        w->control = std::make_shared<StaticState>();
        return 0;
    }
    StaticState* s = stateOfStatic(h);
    if (!s) return DefWindowProc(h, msg, wp, lp);
    LRESULT r;
    if (commonControlMessage(h, s, msg, wp, lp, &r)) return r;
    switch (msg) {
        case WM_PAINT:
            paint(h);
            return 0;
        case WM_SETTEXT:
            // The default handling comes first, so that the repaint finds the new text.
            r = DefWindowProc(h, msg, wp, lp);
            invalidateWindow(w, nullptr, false);
            return r;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

bool alwaysTransparent(const Window*) { return true; }

}  // namespace

void registerStaticClass() {
    WndClass* c = registerControlClass(kClass, staticProc, 0);
    c->transparent = alwaysTransparent;
}

}  // namespace w16
