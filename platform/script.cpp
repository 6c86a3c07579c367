// The input script and the headless presenter. The script is a list of
// actions, one a line ('#' starts a comment), taken one at a time whenever
// GetMessage finds nothing to do:
//
//   click TARGET [X Y] [left|right|middle] [shift] [ctrl]   press and release
//   dblclick TARGET [X Y] [button] [shift] [ctrl]           two quick clicks
//   down TARGET [X Y] [button] / up TARGET [X Y] [button]   press or release only
//   move TARGET [X Y]                                       move the pointer
//   drag TARGET X1 Y1 X2 Y2 [button]                        press, move, release
//   key NAME [down|up]            a key (Return, Tab, F1, A, ctrl+c, shift+Tab, alt+F4)
//   type "TEXT"                   the keys that type the text
//   menu TARGET ID|"LABEL"        choose an item of the window's menu bar
//   popup ID|"LABEL"|cancel       the choice in the next pop-up menu
//   msgbox ok|cancel|yes|no|abort|retry|ignore|N   the answer of the next message box
//   file "PATH"|cancel            the answer of the next file dialog
//   print ok|"FOLDER"|cancel      the answer of the next print dialog (where its pages go)
//   drop TARGET X Y "FILE"...     drop files on the window at client X, Y
//   close TARGET                  the close box of the window
//   scroll TARGET horz|vert CODE [POS]   a scroll bar: lineup, linedown, pageup,
//                                 pagedown, top, bottom or thumb POS
//   dump [PATH]                   the state dump, to stdout or a file
//   screenshot TARGET PATH        a PNG of the window's top-level window
//
// TARGET is "TEXT" (a window with that text), #ID (a child with that id),
// class:NAME, active, focus or @X,Y (a screen point); parts joined by '/'
// search inside the window found so far ("Main"/#102). X and Y are client
// coordinates of the target (its centre when left out).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <fstream>
#include <optional>
#include <sstream>
#include <strings.h>

#include "dropintern.h"
#include "input.h"
#include "menuintern.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {

// Runs a text script in place of a user and supplies the presenter for runs without a display.
// LoadScript splits the text into a queue of Actions, and StepScript takes them from the front
// until perform reports that one gave the program something to do. Lines that answer a dialog or
// pop-up menu go into queues of their own, and the take functions empty these when the question
// comes up, also looking at the next script line. A script error or an exhausted script ends the
// run through endRun. The state is created on first use and dropped by resetScript.
struct Action {
    int line = 0;
    std::vector<std::string> words;  // quoted words keep their quotes
};

// The answer queues are first in, first out, so several answers can be given ahead of their
// questions. An empty optional means the dialog is cancelled, which differs from an empty string.
struct ScriptState {
    std::deque<Action> actions;
    std::deque<int> msgboxAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::optional<std::string>> printAnswers;  // "" for ok
    std::deque<std::string> popupAnswers;
    bool loaded = false;
};

ScriptState* ss = nullptr;

ScriptState& S() {
    if (!ss) ss = new ScriptState();
    return *ss;
}

// Feeds the program from the script whenever it waits; questions put to this presenter itself get
// the defaults of Presenter at the end of the file.
class HeadlessPresenter : public Presenter {
public:
    void WaitForInput() override;
};

std::unique_ptr<Presenter>* presenter = nullptr;

// Only the opening quote and the length are tested; tokenize has already refused a string that is
// not closed.
bool quoted(const std::string& w) { return w.size() >= 2 && w.front() == '"'; }

// Drops the outer quotes and resolves escapes: \n and \t become a line feed and a tab, and another
// escaped character stands for itself. A backslash in a quoted path must therefore be doubled. A
// word without quotes comes back unchanged, backslashes included.
std::string unquote(const std::string& w) {
    if (!quoted(w)) return w;
    std::string o;
    for (size_t i = 1; i + 1 < w.size(); ++i) {
        // The bound i + 2 keeps the closing quote from being taken as an escaped character.
        if (w[i] == '\\' && i + 2 < w.size()) {
            ++i;
            o += w[i] == 'n' ? '\n' : w[i] == 't' ? '\t' : w[i];
        } else {
            o += w[i];
        }
    }
    return o;
}

bool tokenize(const std::string& line, std::vector<std::string>& out, std::string* err) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        // '#' directly before a digit begins a child id, so "#102" is a word while "# note" is a
        // comment. The test is made at the start of a word, so a '#' further in does not cut the
        // line.
        bool comment = line[i] == '#' &&
                       (i + 1 >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i + 1])));
        if (comment) break;
        std::string w;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            // A quoted stretch may sit anywhere in a word, and its spaces do not end it: "Main
            // Window"/#102 stays one word. Quotes and backslashes are kept, so later steps can
            // tell a label from a keyword.
            if (line[i] == '"') {
                w += line[i++];
                while (i < line.size() && line[i] != '"') {
                    // The backslash and the character after it are copied as a pair, so an escaped
                    // quote does not close the string.
                    if (line[i] == '\\' && i + 1 < line.size()) w += line[i++];
                    w += line[i++];
                }
                if (i >= line.size()) {
                    if (err) *err = "unterminated string";
                    return false;
                }
                w += line[i++];
            } else {
                w += line[i++];
            }
        }
        out.push_back(w);
    }
    return true;
}

// Ends the run and does not return, which is why callers carry on as if their check had passed.
[[noreturn]] void fail(const Action& a, const std::string& why) {
    scriptFailure("line " + std::to_string(a.line) + ": " + why);
}

bool number(const std::string& w, int* v) {
    if (w.empty()) return false;
    char* end = nullptr;
    // Base 0 accepts decimal, hexadecimal and octal: "16", "0x10" and "020" all give 16. The whole
    // word must be used up, so "12px" is refused and *v is left alone.
    long n = std::strtol(w.c_str(), &end, 0);
    if (*end) return false;
    *v = static_cast<int>(n);
    return true;
}

// Depth-first over the windows below a parent (0: every top-level window).
HWND search(HWND under, const std::string& part) {
    std::vector<HWND> roots;
    if (under) {
        Window* w = win(under);
        if (!w) return 0;
        roots = w->children;
    } else {
        roots = topLevels();
    }
    for (HWND h : roots) {
        Window* w = win(h);
        if (!w) continue;
        bool match = false;
        if (quoted(part)) match = w->text == unquote(part);
        else if (part[0] == '#') {
            int id;
            // Ids are compared as 16 bit values and only for windows with a parent. number runs
            // before id is read, so a malformed id simply matches nothing.
            match = w->parent && number(part.substr(1), &id) && w->id == static_cast<WORD>(id);
        } else if (part.rfind("class:", 0) == 0) {
            // Class names are compared without regard to case, starting after the six characters
            // of "class:".
            match = strcasecmp(w->cls->name.c_str(), part.c_str() + 6) == 0;
        }
        if (match) return h;
        if (HWND d = search(h, part)) return d;
    }
    return 0;
}

HWND resolve(const Action& a, const std::string& target) {
    // active and focus work only as the whole target. As one part of a longer path they would
    // match no window in search.
    if (target == "active") {
        if (HWND h = activeWindow()) return h;
        fail(a, "no active window");
    }
    if (target == "focus") {
        if (HWND h = focusWindow()) return h;
        fail(a, "no focus window");
    }
    std::vector<std::string> parts;
    std::string cur;
    bool inq = false;
    for (char c : target) {
        if (c == '"') inq = !inq;
        // A slash inside quotes belongs to the window's text and does not split the path.
        if (c == '/' && !inq) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    HWND h = 0;
    for (const std::string& p : parts) {
        if (p.empty()) fail(a, "empty part in window " + target);
        // The first part is searched among the top-level windows, and each later one below the
        // window found before. There is no going back: if the first "Main" holds no #102, the
        // action fails even when a second "Main" has one.
        h = search(h, p);
        if (!h) fail(a, "no window " + target);
    }
    return h;
}

// The screen point of an action: @X,Y, or client X Y of the target (its
// centre when they are left out). Consumes the words it reads.
POINT pointOf(const Action& a, size_t* at, HWND* hwnd) {
    const std::string& t = a.words.at(*at);
    ++*at;
    // A screen point names no window, so *hwnd is whatever lies under it. Nothing may follow as X
    // Y, since the point is already complete.
    if (t[0] == '@') {
        int x = 0, y = 0;
        if (std::sscanf(t.c_str() + 1, "%d,%d", &x, &y) != 2) fail(a, "bad point " + t);
        *hwnd = WindowFromPoint(POINT{x, y});
        return POINT{x, y};
    }
    HWND h = resolve(a, t);
    *hwnd = h;
    POINT p;
    int x, y;
    // Two numbers must follow to count as a point. In "click #5 10 20 right" they are read and *at
    // moves from 1 to 4, while in "click #5 right" the centre is taken and *at stops at 2.
    if (*at + 1 < a.words.size() && number(a.words[*at], &x) && number(a.words[*at + 1], &y)) {
        p = POINT{x, y};
        *at += 2;
    } else {
        RECT r;
        GetClientRect(h, &r);
        // A client rectangle starts at 0,0, so half of right and bottom is the centre: 200 by 100
        // gives 100,50.
        p = POINT{r.right / 2, r.bottom / 2};
    }
    ClientToScreen(h, &p);
    return p;
}

int buttonOf(const std::string& w) {
    if (w == "right") return 1;
    if (w == "middle") return 2;
    if (w == "left") return 0;
    return -1;
}

struct Mods {
    int button = 0;
    bool shift = false, ctrl = false;
};

// Reads the rest of the line in whatever order the words come. The left button is the default, the
// last button named wins, and an unknown word ends the run.
Mods modsOf(const Action& a, size_t at) {
    Mods m;
    for (size_t i = at; i < a.words.size(); ++i) {
        const std::string& w = a.words[i];
        if (buttonOf(w) >= 0) m.button = buttonOf(w);
        else if (w == "shift") m.shift = true;
        else if (w == "ctrl") m.ctrl = true;
        else fail(a, "unknown word " + w);
    }
    return m;
}

void modsDown(const Mods& m) {
    if (m.shift) InjectKey(VK_SHIFT, true);
    if (m.ctrl) InjectKey(VK_CONTROL, true);
}

// The keys are let go in the reverse of the order modsDown pressed them.
void modsUp(const Mods& m) {
    if (m.ctrl) InjectKey(VK_CONTROL, false);
    if (m.shift) InjectKey(VK_SHIFT, false);
}

// Returns 0 for an unknown name. Names are tried first, then single letters and digits, function
// keys, numpad digits and last a raw key code. That order means "5" is the digit key, not code 5,
// and "f" is the letter.
int vkOf(const std::string& name) {
    static const struct {
        const char* n;
        int vk;
    } names[] = {
        {"return", VK_RETURN}, {"enter", VK_RETURN}, {"tab", VK_TAB},      {"escape", VK_ESCAPE},
        {"esc", VK_ESCAPE},    {"space", VK_SPACE},  {"back", VK_BACK},    {"backspace", VK_BACK},
        {"delete", VK_DELETE}, {"insert", VK_INSERT}, {"home", VK_HOME},   {"end", VK_END},
        {"left", VK_LEFT},     {"right", VK_RIGHT},  {"up", VK_UP},        {"down", VK_DOWN},
        {"prior", VK_PRIOR},   {"pageup", VK_PRIOR}, {"next", VK_NEXT},    {"pagedown", VK_NEXT},
        {"shift", VK_SHIFT},   {"ctrl", VK_CONTROL}, {"control", VK_CONTROL}, {"alt", VK_MENU},
        {"menu", VK_MENU},     {"cancel", VK_CANCEL}, {"clear", VK_CLEAR}, {"pause", VK_PAUSE},
        {"help", VK_HELP},     {"numlock", VK_NUMLOCK}, {"scroll", VK_SCROLL}, {"capital", VK_CAPITAL},
        {"multiply", VK_MULTIPLY}, {"add", VK_ADD}, {"subtract", VK_SUBTRACT}, {"decimal", VK_DECIMAL},
        {"divide", VK_DIVIDE},
    };
    std::string l;
    for (char c : name) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& n : names)
        if (l == n.n) return n.vk;
    if (l.size() == 1 && std::isalnum(static_cast<unsigned char>(l[0])))
        return std::toupper(static_cast<unsigned char>(l[0]));
    if (l[0] == 'f' && l.size() <= 3) {
        int n;
        // "f12" gives VK_F1 + 11. A number outside 1 to 24 falls through to the later tests.
        if (number(l.substr(1), &n) && n >= 1 && n <= 24) return VK_F1 + n - 1;
    }
    if (l.rfind("numpad", 0) == 0 && l.size() == 7 && std::isdigit(static_cast<unsigned char>(l[6])))
        return VK_NUMPAD0 + (l[6] - '0');
    int n;
    if (number(l, &n)) return n;
    return 0;
}

void typeText(const std::string& text) {
    for (unsigned char c : text) {
        int vk;
        bool shift;
        keyForChar(c, &vk, &shift);
        // A character for which keyForChar gives no key is sent as a character instead, without a
        // key press or release.
        if (!vk) {
            InjectChar(c);
            continue;
        }
        // Shift is pressed and released around each character that needs it, so it is not left
        // down when the text ends.
        if (shift) InjectKey(VK_SHIFT, true);
        InjectKey(vk, true);
        InjectKey(vk, false);
        if (shift) InjectKey(VK_SHIFT, false);
    }
}

int answerOf(const Action& a, const std::string& w) {
    static const struct {
        const char* n;
        int v;
    } names[] = {{"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
                 {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
    for (const auto& n : names)
        if (strcasecmp(w.c_str(), n.n) == 0) return n.v;
    int v;
    // A number is accepted as it stands, so an answer outside the named ones can be given too.
    if (number(w, &v)) return v;
    fail(a, "unknown answer " + w);
}

// A disabled window's menu bar and close box do nothing, as for a user;
// the record of thin calls says so.
bool ignoredWhenDisabled(const Action& a, HWND h) {
    if (isEnabledForInput(win(h))) return false;
    RecordEvent("script line " + std::to_string(a.line) + ": " + a.words[0] + " ignored, the window is disabled");
    return true;
}

// The pointer travels from where it is to the point, as a hand would move
// it, so that the windows on the way see it pass.
void travel(POINT to) {
    POINT from;
    GetCursorPos(&from);
    int dist = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    // One move for each 16 pixels of the longer axis, at least 1 and at most 8. From 0,0 to 100,40
    // there are 6 moves: 16,6 then 33,13 and so on, the last landing exactly on 100,40. Even a
    // pointer already in place gets one move.
    int steps = std::clamp(dist / 16, 1, 8);
    for (int i = 1; i <= steps; ++i)
        InjectMouseMove(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
}

// n counts the verb as well, so an action with one argument needs 2.
void need(const Action& a, size_t n) {
    if (a.words.size() < n) fail(a, a.words[0] + ": missing arguments");
}

// Carries out one action; true when it gave the program something to do.
bool perform(const Action& a) {
    const std::string& verb = a.words[0];
    // The clock moves on before each action but not between the two presses of a dblclick below,
    // which keeps two click lines apart from one double click.
    advanceClock(1000);
    if (verb == "click" || verb == "dblclick" || verb == "down" || verb == "up") {
        need(a, 2);
        size_t at = 1;
        HWND h;
        POINT p = pointOf(a, &at, &h);
        Mods m = modsOf(a, at);
        // The modifiers go down before the pointer travels and come up after the last button
        // event, so the moves see them too. They are released at the end of the line even for
        // down, and do not last until a later up.
        modsDown(m);
        travel(p);
        int times = verb == "dblclick" ? 2 : 1;
        for (int i = 0; i < times; ++i) {
            // down skips the release and up skips the press; click and dblclick do both, once or
            // twice.
            if (verb != "up") InjectButton(m.button, true, p.x, p.y);
            if (verb != "down") InjectButton(m.button, false, p.x, p.y);
        }
        modsUp(m);
        return true;
    }
    if (verb == "move") {
        need(a, 2);
        size_t at = 1;
        HWND h;
        POINT p = pointOf(a, &at, &h);
        if (at != a.words.size()) fail(a, "unknown word " + a.words[at]);
        travel(p);
        return true;
    }
    if (verb == "drag") {
        need(a, 6);
        HWND h = resolve(a, a.words[1]);
        int c[4];
        for (int i = 0; i < 4; ++i)
            if (!number(a.words[static_cast<size_t>(2 + i)], &c[i])) fail(a, "drag: bad coordinate");
        Mods m = modsOf(a, 6);
        POINT p1{c[0], c[1]}, p2{c[2], c[3]};
        ClientToScreen(h, &p1);
        ClientToScreen(h, &p2);
        // The pointer reaches the start before the button goes down, so the press lands where the
        // drag begins.
        travel(p1);
        InjectButton(m.button, true, p1.x, p1.y);
        // Four moves at the quarter points: from 0,0 to 40,20 they are 10,5 then 20,10 then 30,15
        // and 40,20. The last one reaches the end point before the button is released.
        for (int i = 1; i <= 4; ++i)
            InjectMouseMove(p1.x + (p2.x - p1.x) * i / 4, p1.y + (p2.y - p1.y) * i / 4);
        InjectButton(m.button, false, p2.x, p2.y);
        return true;
    }
    if (verb == "key") {
        need(a, 2);
        std::vector<int> keys;
        std::string combination = a.words[1], part;
        std::stringstream in(combination);
        // In "ctrl+shift+a" the keys are pressed from left to right and released from right to
        // left, so the modifiers surround the key. With down or up just one of the two halves is
        // sent, which lets a key stay held across lines.
        while (std::getline(in, part, '+')) {
            int vk = vkOf(part);
            if (!vk) fail(a, "unknown key " + part);
            keys.push_back(vk);
        }
        std::string how = a.words.size() > 2 ? a.words[2] : "";
        if (!how.empty() && how != "down" && how != "up") fail(a, "key: down or up expected");
        if (how != "up")
            for (int vk : keys) InjectKey(vk, true);
        if (how != "down")
            for (auto it = keys.rbegin(); it != keys.rend(); ++it) InjectKey(*it, false);
        return true;
    }
    if (verb == "type") {
        need(a, 2);
        // One word is typed, so text with spaces needs quotes.
        typeText(unquote(a.words[1]));
        return true;
    }
    if (verb == "menu") {
        need(a, 3);
        HWND h = resolve(a, a.words[1]);
        if (ignoredWhenDisabled(a, h)) return false;
        HMENU bar = GetMenu(h);
        if (!bar) fail(a, "menu: the window has no menu bar");
        int id;
        UINT uid = 0;
        // A quoted word is looked up as a label, even when it looks like a number; an unquoted one
        // must be a number and is used as the item's id.
        if (quoted(a.words[2])) {
            if (!menuIdForLabel(bar, unquote(a.words[2]), &uid)) fail(a, "menu: no item " + a.words[2]);
        } else if (number(a.words[2], &id)) {
            uid = static_cast<UINT>(id);
        } else {
            fail(a, "menu: id or label expected");
        }
        std::string why;
        // A negative result means the item could not be chosen, and why then carries the reason
        // into the error.
        if (menuChoose(h, bar, uid, false, &why) < 0) fail(a, "menu: " + why);
        return true;
    }
    if (verb == "popup") {
        need(a, 2);
        // The word is stored with its quotes, because a label can be turned into an id only once
        // takePopupChoice is given the menu.
        S().popupAnswers.push_back(a.words[1]);
        return false;
    }
    if (verb == "msgbox") {
        need(a, 2);
        S().msgboxAnswers.push_back(answerOf(a, a.words[1]));
        return false;
    }
    if (verb == "file") {
        need(a, 2);
        // Words keep their quotes, so the bare word cancel cancels while "cancel" in quotes is a
        // file of that name. The print action treats cancel and ok in the same way.
        if (a.words[1] == "cancel") S().fileAnswers.push_back(std::nullopt);
        else S().fileAnswers.push_back(unquote(a.words[1]));
        return false;
    }
    if (verb == "print") {
        need(a, 2);
        if (a.words[1] == "cancel") S().printAnswers.push_back(std::nullopt);
        else if (a.words[1] == "ok") S().printAnswers.push_back(std::string());
        else S().printAnswers.push_back(unquote(a.words[1]));
        return false;
    }
    if (verb == "drop") {
        need(a, 5);
        HWND h = resolve(a, a.words[1]);
        int x, y;
        if (!number(a.words[2], &x) || !number(a.words[3], &y)) fail(a, "drop: bad point");
        std::vector<std::string> files;
        for (size_t i = 4; i < a.words.size(); ++i) files.push_back(unquote(a.words[i]));
        // The files go to the nearest window that accepts them, beginning with the target and
        // walking up its parents. The point is then converted from the first window's client area
        // to the receiver's.
        HWND target = h;
        while (target && !acceptsFiles(target)) target = win(target) ? win(target)->parent : 0;
        if (!target) fail(a, "drop: the window does not accept files");
        POINT p{x, y};
        ClientToScreen(h, &p);
        ScreenToClient(target, &p);
        postMsg(target, WM_DROPFILES, makeDrop(files, p), 0);
        return true;
    }
    if (verb == "close") {
        need(a, 2);
        HWND h = resolve(a, a.words[1]);
        if (ignoredWhenDisabled(a, h)) return false;
        // The request is posted as the system command, so the window's own handling decides
        // whether it closes.
        postMsg(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    if (verb == "scroll") {
        need(a, 4);
        HWND h = resolve(a, a.words[1]);
        // 0 marks a direction that is neither horz nor vert and leads to the error below.
        UINT msg = a.words[2] == "horz" ? WM_HSCROLL : a.words[2] == "vert" ? WM_VSCROLL : 0;
        if (!msg) fail(a, "scroll: horz or vert expected");
        static const struct {
            const char* n;
            int code;
        } codes[] = {{"lineup", SB_LINEUP},     {"linedown", SB_LINEDOWN}, {"pageup", SB_PAGEUP},
                     {"pagedown", SB_PAGEDOWN}, {"top", SB_TOP},           {"bottom", SB_BOTTOM},
                     {"thumb", SB_THUMBPOSITION}};
        int code = -1;
        for (const auto& c : codes)
            if (a.words[3] == c.n) code = c.code;
        if (code < 0) fail(a, "scroll: unknown code " + a.words[3]);
        if (code == SB_THUMBPOSITION) {
            int pos;
            if (a.words.size() < 5 || !number(a.words[4], &pos)) fail(a, "scroll: thumb position expected");
            // A thumb move posts a tracking message first and then the final position, as when a
            // user drags the thumb and lets go. The position travels in the low word of lParam, so
            // it has 16 bits.
            postMsg(h, msg, SB_THUMBTRACK, MAKELPARAM(pos, 0));
            postMsg(h, msg, SB_THUMBPOSITION, MAKELPARAM(pos, 0));
        } else {
            postMsg(h, msg, static_cast<WPARAM>(code), 0);
        }
        // The end message follows whatever code was sent, closing the sequence as releasing the
        // mouse does.
        postMsg(h, msg, SB_ENDSCROLL, 0);
        return true;
    }
    if (verb == "dump") {
        if (a.words.size() > 1) {
            if (!WriteDump(unquote(a.words[1]).c_str())) fail(a, "dump: cannot write " + a.words[1]);
        } else {
            std::string d = DumpState();
            std::fwrite(d.data(), 1, d.size(), stdout);
            std::fflush(stdout);
        }
        return false;
    }
    if (verb == "screenshot") {
        need(a, 3);
        HWND h = resolve(a, a.words[1]);
        if (!WriteScreenshot(h, unquote(a.words[2]).c_str())) fail(a, "screenshot: cannot write " + a.words[2]);
        return false;
    }
    fail(a, "unknown action " + verb);
}

void HeadlessPresenter::WaitForInput() {
    // Returning lets the program handle what the action produced. If the queue runs out without
    // such an action, the run ends instead of waiting forever.
    if (StepScript()) return;
    endRun(W16_EXIT_SCRIPT_EXHAUSTED,
           "w16: the input script is exhausted and the program waits for input");
}

// Takes the next action when it is an answer of the given verb.
bool takeAnswerLine(const char* verb) {
    ScriptState& s = S();
    if (s.actions.empty() || s.actions.front().words[0] != verb) return false;
    // The action is copied because pop_front destroys the one at the front.
    Action a = s.actions.front();
    s.actions.pop_front();
    perform(a);
    return true;
}

}  // namespace

void resetScript() {
    delete ss;
    ss = nullptr;
}

[[noreturn]] void scriptFailure(const std::string& why) {
    endRun(W16_EXIT_SCRIPT_ERROR, "w16: input script: " + why);
}

bool scriptedMessageBoxAnswer(int* answer) {
    ScriptState& s = S();
    // Answers already queued are used first; only with none left is the next script line tried. On
    // false, *answer is untouched and the caller has to find its own.
    if (s.msgboxAnswers.empty()) takeAnswerLine("msgbox");
    if (s.msgboxAnswers.empty()) return false;
    *answer = s.msgboxAnswers.front();
    s.msgboxAnswers.pop_front();
    return true;
}

int defaultMessageBoxAnswer(UINT style) {
    // The rows are the button sets by type and the columns the default button. MB_YESNOCANCEL with
    // MB_DEFBUTTON2 is row 3, column 1: IDNO. Where a set has no such button, its first one is
    // repeated.
    static const int first[6][3] = {{IDOK, IDOK, IDOK},          {IDOK, IDCANCEL, IDOK},
                                    {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                    {IDYES, IDNO, IDYES},         {IDRETRY, IDCANCEL, IDRETRY}};
    int type = style & MB_TYPEMASK;
    int def = (style & MB_DEFMASK) >> 8;
    // Types beyond the table are treated as a plain OK box, and a default beyond the third button
    // as the first.
    if (type > 5) type = 0;
    if (def > 2) def = 0;
    return first[type][def];
}

namespace {

// Tells three cases apart: no answer in the script, an explicit cancel, and a given text. *out is
// written in the last case only.
ScriptAnswer takeText(std::deque<std::optional<std::string>>& answers, const char* verb, std::string* out) {
    if (answers.empty()) takeAnswerLine(verb);
    if (answers.empty()) return ScriptAnswer::NoAnswer;
    std::optional<std::string> a = answers.front();
    answers.pop_front();
    if (!a) return ScriptAnswer::Cancelled;
    *out = *a;
    return ScriptAnswer::Given;
}

}  // namespace

ScriptAnswer takeFileAnswer(std::string* path) { return takeText(S().fileAnswers, "file", path); }

ScriptAnswer takePrintAnswer(std::string* folder) { return takeText(S().printAnswers, "print", folder); }

// A label must exist in this menu, otherwise the run ends. A number is passed on as the id without
// being compared with the menu's items.
ScriptAnswer takePopupChoice(HMENU menu, UINT* id) {
    ScriptState& s = S();
    if (s.popupAnswers.empty()) takeAnswerLine("popup");
    if (s.popupAnswers.empty()) return ScriptAnswer::NoAnswer;
    std::string w = s.popupAnswers.front();
    s.popupAnswers.pop_front();
    if (w == "cancel") return ScriptAnswer::Cancelled;
    int n;
    if (quoted(w)) {
        if (!menuIdForLabel(menu, unquote(w), id)) scriptFailure("popup: no item " + w);
        return ScriptAnswer::Given;
    }
    if (!number(w, &n)) scriptFailure("popup: id, label or cancel expected");
    *id = static_cast<UINT>(n);
    return ScriptAnswer::Given;
}

// Adds the script's actions behind those still waiting. Everything is parsed into a local queue
// first, so a mistake in a late line leaves the existing queue as it was.
bool LoadScript(const std::string& text, std::string* error) {
    ScriptState& s = S();
    std::stringstream in(text);
    std::string line;
    int n = 0;
    std::deque<Action> parsed;
    // This list must match the verbs perform handles: one missing here is refused at load time,
    // and one missing there fails when its turn comes.
    static const char* verbs[] = {"click", "dblclick", "down",   "up",   "move",  "drag",
                                  "key",   "type",     "menu",   "popup", "msgbox", "file",
                                  "print", "drop",     "close",  "scroll", "dump", "screenshot"};
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in a message is the line in the
        // text.
        ++n;
        Action a;
        a.line = n;
        std::string err;
        if (!tokenize(line, a.words, &err)) {
            if (error) *error = "input script line " + std::to_string(n) + ": " + err;
            return false;
        }
        // Lines without words are dropped, so perform and takeAnswerLine can read words[0] without
        // a check.
        if (a.words.empty()) continue;
        bool known = false;
        for (const char* v : verbs) known = known || a.words[0] == v;
        if (!known) {
            if (error) *error = "input script line " + std::to_string(n) + ": unknown action " + a.words[0];
            return false;
        }
        parsed.push_back(a);
    }
    for (Action& a : parsed) s.actions.push_back(a);
    s.loaded = true;
    return true;
}

bool LoadScriptFile(const char* path, std::string* error) {
    std::ifstream f(path);
    if (!f) {
        if (error) *error = std::string("cannot read the input script ") + path;
        return false;
    }
    std::stringstream b;
    b << f.rdbuf();
    return LoadScript(b.str(), error);
}

size_t ScriptRemaining() { return S().actions.size(); }

// Runs actions until one gives the program something to do; false means the queue is empty.
bool StepScript() {
    ScriptState& s = S();
    while (!s.actions.empty()) {
        Action a = s.actions.front();
        // The action leaves the queue before it is carried out, so a question raised meanwhile
        // finds the following line at the front.
        s.actions.pop_front();
        if (perform(a)) return true;
    }
    return false;
}

int Presenter::AskMessageBox(HWND, const char*, const char*, UINT style) { return defaultMessageBoxAnswer(style); }
Answer Presenter::AskFile(OPENFILENAME*, bool, std::string*) { return Answer::Cancelled; }
Answer Presenter::AskPrint(PRINTDLG*, std::string* folder) {
    folder->clear();
    return Answer::Given;
}
// Flags of 0xFFFF with a null menu are the Windows signal that a menu has closed; the owner gets
// it although no choice is made.
void Presenter::TrackPopup(HMENU, int, int, HWND owner) { sendMsg(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0)); }

#ifndef W16_HAVE_X11
// Without X11 support the result is null, and passing that to SetPresenter leads back to the
// headless presenter.
std::unique_ptr<Presenter> MakeX11Presenter(const char*) { return nullptr; }
#endif

// The former presenter is destroyed by the assignment, so references obtained from
// CurrentPresenter before this call must not be used again.
void SetPresenter(std::unique_ptr<Presenter> p) {
    if (!presenter) presenter = new std::unique_ptr<Presenter>();
    *presenter = std::move(p);
}

Presenter& CurrentPresenter() {
    if (!presenter) presenter = new std::unique_ptr<Presenter>();
    // A headless presenter is made when none has been set or a null one was, so the reference
    // returned is valid in both cases.
    if (!*presenter) *presenter = std::make_unique<HeadlessPresenter>();
    return **presenter;
}

}  // namespace w16
