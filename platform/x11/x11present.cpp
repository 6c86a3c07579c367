// The X11 presenter: every visible top-level window (frames, dialogs,
// message boxes, pop-up menus, drop-down lists) is an X window showing the
// window's pixels, its caption and frame included, as a screenshot would.
// What changed since the last showing is found by comparing the pixels, and
// only those rows are sent (through shared memory when the server is on
// this machine). X pointer, button and key events become the platform's
// injected input, and the X close request becomes WM_SYSCOMMAND SC_CLOSE.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include "input.h"
#include "w16hooks.h"
#include "wintern.h"

// After our headers: X's macros (None, Bool, Status) would change them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XShm.h>

namespace w16 {

namespace {

// Set by the error handler for whichever X request failed, so a caller clears it first and calls
// XSync before reading it: X reports errors later than the call that caused them.
bool xFailed = false;
// Replaces Xlib's default handler, which ends the process on an error. A request on a window that
// has just vanished is thus dropped and the run goes on.
int ignoreErrors(Display*, XErrorEvent*) {
    xFailed = true;
    return 0;
}

// The X side of one top-level window. An entry can exist with xw at 0: a window that has not yet
// been visible gets its record in sync but no X window.
struct XWin {
    ::Window xw = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the geometry last given to the server
    bool mapped = false;
    bool popup = false;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool useShm = false;
    // Holds w * h pixels in the platform's own format, not the visual's. Empty means that nothing
    // valid has been sent, which makes damage return the whole window.
    std::vector<uint32_t> shown;  // the composed pixels the image holds
    std::string title;
};

// Half-open ranges: rows y0 to y1 - 1 and columns x0 to x1 - 1. Rows 3 and 4 are y0 = 3, y1 = 5.
struct Band {
    int y0, y1, x0, x1;
};

// Owns the display connection and all X windows made on it. wins_ and byX_ mirror each other:
// createX adds the reverse entry and destroyX removes it, so events find their window and dead
// ones find nothing.
class X11Presenter : public UserPresenter, public X11View {
public:
    explicit X11Presenter(Display* d) : dpy_(d) {
        screen_ = DefaultScreen(dpy_);
        visual_ = DefaultVisual(dpy_, screen_);
        depth_ = DefaultDepth(dpy_, screen_);
        gc_ = DefaultGC(dpy_, screen_);
        wmProtocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        wmDelete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        motifHints_ = XInternAtom(dpy_, "_MOTIF_WM_HINTS", False);
        int major, minor;
        Bool pixmaps;
        shmOk_ = XShmQueryVersion(dpy_, &major, &minor, &pixmaps) == True;
        // The shifts come from the visual's masks, so toX suits servers with another channel
        // order.
        shiftOf(visual_->red_mask, &redShift_);
        shiftOf(visual_->green_mask, &greenShift_);
        shiftOf(visual_->blue_mask, &blueShift_);
        XSetErrorHandler(ignoreErrors);
    }

    ~X11Presenter() override {
        // The windows and images go first, since freeing them still sends requests over the
        // connection closed next.
        for (auto& [h, x] : wins_) destroyX(x);
        XCloseDisplay(dpy_);
    }

    void WaitForInput() override {
        // Shows the current state before waiting, so the user answers what the program last drew.
        // If StepScript returns true, the wait ends without reading X events. Otherwise the loop
        // goes on through events that are not input, such as Expose, syncing before each new wait.
        sync();
        if (StepScript()) return;
        while (!pump(true)) sync();
    }

    // Called whenever PeekMessage finds nothing (after every rule firing,
    // for one): at most every 30 ms does it show and take what waits.
    void Poll() override {
        auto now = std::chrono::steady_clock::now();
        // An early return leaves changed_ set, so a change made within the 30 ms is shown by a
        // later poll and not lost.
        if (now - lastPoll_ < std::chrono::milliseconds(30)) return;
        lastPoll_ = now;
        if (changed_) sync();
        pump(false);
    }

    // Something to show: the next poll composes the windows again.
    void WindowChanged(HWND) override { changed_ = true; }

    void Sync() override { sync(); }
    unsigned long XWindowOf(HWND h) override {
        auto it = wins_.find(h);
        // Gives 0 both for an unknown handle and for a window that has not been shown yet, whose
        // record still has xw at 0.
        return it == wins_.end() ? 0 : it->second.xw;
    }
    void* XDisplay() override { return dpy_; }

private:
    // Counts the zero bits below the mask: 0xFF0000 gives 16, 0x00FF00 gives 8. The test on mask
    // ends the loop for an empty mask, which gives 0.
    static void shiftOf(unsigned long mask, int* shift) {
        *shift = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++*shift;
    }

    // Our pixels hold red in the low byte; the visual says where each goes.
    uint32_t toX(uint32_t p) const {
        // With shifts 16, 8 and 0, the pixel 0x00332211 has red 0x11, green 0x22 and blue 0x33,
        // and becomes 0x00112233.
        return (static_cast<uint32_t>(GetRValue(p)) << redShift_) | (static_cast<uint32_t>(GetGValue(p)) << greenShift_) |
               (static_cast<uint32_t>(GetBValue(p)) << blueShift_);
    }

    // Leaves the record ready for a new image. Clearing shown matters as much as freeing: the next
    // damage then finds a size mismatch and sends every row.
    void freeImage(XWin& x) {
        if (!x.image) return;
        if (x.useShm) {
            // The server's attachment, the image structure and our own mapping are released
            // separately, because XDestroyImage does not unmap a shared segment.
            XShmDetach(dpy_, &x.shm);
            XDestroyImage(x.image);
            shmdt(x.shm.shmaddr);
        } else {
            // For a plain image this also frees the pixel buffer, which is why makeImage gets it
            // from calloc and not from new.
            XDestroyImage(x.image);
        }
        x.image = nullptr;
        x.shown.clear();
    }

    // Builds an image of x.w by x.h, so both must be set before the call. Shared memory is tried
    // first; when any step fails, the partial work is undone and a plain image is made instead.
    void makeImage(XWin& x) {
        freeImage(x);
        x.useShm = false;
        if (shmOk_) {
            x.image = XShmCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &x.shm,
                                      static_cast<unsigned>(x.w), static_cast<unsigned>(x.h));
            if (x.image) {
                // The segment is sized from the image's bytes_per_line, known only once the image
                // exists, so the image is created with no data and given its address afterwards.
                x.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(x.image->bytes_per_line) * x.h, IPC_CREAT | 0600);
                x.shm.shmaddr = x.shm.shmid >= 0 ? static_cast<char*>(shmat(x.shm.shmid, nullptr, 0)) : nullptr;
                x.image->data = x.shm.shmaddr;
                x.shm.readOnly = False;
                xFailed = false;
                bool ok = x.shm.shmaddr && x.shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy_, &x.shm);
                // Waits until the server has handled the attach, so that a refusal has reached
                // ignoreErrors before xFailed is read.
                XSync(dpy_, False);
                // Marks the segment for removal now that both sides have had their chance to
                // attach. It lives until the last detach, so even a crash leaves no segment
                // behind.
                if (x.shm.shmid >= 0) shmctl(x.shm.shmid, IPC_RMID, nullptr);
                if (ok && !xFailed) {
                    x.useShm = true;
                    return;
                }
                if (x.shm.shmaddr && x.shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(x.shm.shmaddr);
                x.image->data = nullptr;
                XDestroyImage(x.image);
                x.image = nullptr;
                shmOk_ = false;  // a server elsewhere: plain images from now on
            }
        }
        // Four bytes for each pixel, matching the 32-bit padding passed below; the 0 for bytes per
        // line lets Xlib work it out from the width.
        char* data = static_cast<char*>(std::calloc(static_cast<size_t>(x.w) * x.h, 4));
        x.image = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, data,
                               static_cast<unsigned>(x.w), static_cast<unsigned>(x.h), 32, 0);
    }

    void destroyX(XWin& x) {
        freeImage(x);
        if (x.xw) {
            byX_.erase(x.xw);
            XDestroyWindow(dpy_, x.xw);
        }
        x.xw = 0;
    }

    void createX(HWND h, const Window* w, XWin& x, const RECT& r) {
        // Pop-ups without a caption, such as menus, bypass the window manager through
        // override_redirect, so it neither places nor decorates them. They get no title in sync
        // either.
        x.popup = !(w->style & WS_CAPTION) && (w->style & WS_POPUP);
        XSetWindowAttributes a{};
        a.background_pixel = WhitePixel(dpy_, screen_);
        a.override_redirect = x.popup ? True : False;
        a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                       KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
        x.x = r.left;
        x.y = r.top;
        // X refuses a window of zero width or height, so an empty rectangle becomes one pixel.
        // sync applies the same minimum, or it would see a size change each time.
        x.w = std::max(1, static_cast<int>(r.right - r.left));
        x.h = std::max(1, static_cast<int>(r.bottom - r.top));
        x.xw = XCreateWindow(dpy_, RootWindow(dpy_, screen_), x.x, x.y, static_cast<unsigned>(x.w),
                             static_cast<unsigned>(x.h), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWOverrideRedirect | CWEventMask, &a);
        byX_[x.xw] = h;
        // Asks for a close message; without this a window manager may cut the whole connection
        // when the user closes the window.
        XSetWMProtocols(dpy_, x.xw, &wmDelete_, 1);
        // The window draws its own caption and frame.
        long hints[5] = {2, 0, 0, 0, 0};
        // Format 32 data is passed to Xlib as an array of long, even where long has 64 bits.
        XChangeProperty(dpy_, x.xw, motifHints_, motifHints_, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(hints), 5);
        XSizeHints size{};
        size.flags = USPosition | PPosition | USSize | PSize;
        size.x = x.x;
        size.y = x.y;
        size.width = x.w;
        size.height = x.h;
        XSetWMNormalHints(dpy_, x.xw, &size);
        if (w->owner) {
            auto o = wins_.find(w->owner);
            if (o != wins_.end() && o->second.xw) XSetTransientForHint(dpy_, x.xw, o->second.xw);
        }
        makeImage(x);
    }

    // Converts and sends the rows of a band.
    void put(XWin& x, const std::vector<uint32_t>& px, const Band& b) {
        // The rows are located by two different strides: the image's bytes_per_line for the target
        // and x.w pixels for the source. px must therefore hold exactly x.w * x.h pixels, which
        // sync checks before calling.
        for (int y = b.y0; y < b.y1; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(x.image->data + static_cast<size_t>(y) * x.image->bytes_per_line);
            const uint32_t* src = px.data() + static_cast<size_t>(y) * x.w;
            for (int i = b.x0; i < b.x1; ++i) row[i] = toX(src[i]);
        }
        unsigned bw = static_cast<unsigned>(b.x1 - b.x0), bh = static_cast<unsigned>(b.y1 - b.y0);
        if (x.useShm) XShmPutImage(dpy_, x.xw, gc_, x.image, b.x0, b.y0, b.x0, b.y0, bw, bh, False);
        else XPutImage(dpy_, x.xw, gc_, x.image, b.x0, b.y0, b.x0, b.y0, bw, bh);
    }

    // The rows that differ from what is shown, grouped into bands.
    std::vector<Band> damage(const XWin& x, const std::vector<uint32_t>& px) {
        std::vector<Band> out;
        // An empty shown, after a new image or a new mapping, ends here with one band covering the
        // window.
        if (x.shown.size() != px.size()) {
            out.push_back(Band{0, x.h, 0, x.w});
            return out;
        }
        for (int y = 0; y < x.h; ++y) {
            const uint32_t* a = px.data() + static_cast<size_t>(y) * x.w;
            const uint32_t* b = x.shown.data() + static_cast<size_t>(y) * x.w;
            if (std::memcmp(a, b, static_cast<size_t>(x.w) * 4) == 0) continue;
            // Narrows the row to its first and last differing pixel. Neither loop needs a bounds
            // check, as memcmp has just proved that some pixel differs.
            int x0 = 0, x1 = x.w;
            while (a[x0] == b[x0]) ++x0;
            while (a[x1 - 1] == b[x1 - 1]) --x1;
            // A row directly below the last band extends it. If row 3 differs in columns 10 to 19
            // and row 4 in 5 to 11, the result is rows 3 to 4, columns 5 to 19.
            if (!out.empty() && out.back().y1 == y) {
                Band& last = out.back();
                last.y1 = y + 1;
                last.x0 = std::min(last.x0, x0);
                last.x1 = std::max(last.x1, x1);
            } else {
                out.push_back(Band{y, y + 1, x0, x1});
            }
        }
        if (out.size() > 16) {  // scattered changes: one rectangle round them all
            Band all = out.front();
            // The bands run from top to bottom, so the first gives y0 and the latest one gives y1;
            // only the columns need a minimum and a maximum.
            for (const Band& b : out) all = Band{all.y0, b.y1, std::min(all.x0, b.x0), std::max(all.x1, b.x1)};
            out.assign(1, all);
        }
        return out;
    }

    // Brings the X windows in line with the window tree: drops the dead, creates or moves the
    // living, sends changed pixels, then sets stacking and focus. The order matters, since pixels
    // need a mapped window of the right size, and focus needs one that is viewable.
    void sync() {
        changed_ = false;
        std::vector<HWND> tops = topLevels();
        for (auto it = wins_.begin(); it != wins_.end();) {
            if (std::find(tops.begin(), tops.end(), it->first) == tops.end()) {
                destroyX(it->second);
                it = wins_.erase(it);
            } else {
                ++it;
            }
        }
        std::vector<::Window> order;
        for (HWND t : tops) {
            Window* w = win(t);
            if (!w) continue;
            XWin& x = wins_[t];
            if (!(w->style & WS_VISIBLE)) {
                // A hidden window keeps its X window and image; it is unmapped and can be shown
                // again without creating either anew.
                if (x.mapped) XUnmapWindow(dpy_, x.xw);
                x.mapped = false;
                continue;
            }
            RECT r;
            GetWindowRect(t, &r);
            if (!x.xw) createX(t, w, x, r);
            int nw = std::max(1, static_cast<int>(r.right - r.left)), nh = std::max(1, static_cast<int>(r.bottom - r.top));
            if (nw != x.w || nh != x.h) {
                x.w = nw;
                x.h = nh;
                x.x = r.left;
                x.y = r.top;
                XMoveResizeWindow(dpy_, x.xw, x.x, x.y, static_cast<unsigned>(x.w), static_cast<unsigned>(x.h));
                // The old image has the wrong dimensions, and replacing it also empties shown, so
                // damage cannot compare rows of different widths.
                makeImage(x);
            } else if (r.left != x.x || r.top != x.y) {
                x.x = r.left;
                x.y = r.top;
                XMoveWindow(dpy_, x.xw, x.x, x.y);
            }
            if (x.title != w->text && !x.popup) {
                x.title = w->text;
                XStoreName(dpy_, x.xw, x.title.c_str());
            }
            int cw = 0, ch = 0;
            std::vector<uint32_t> px;
            // A window whose picture is missing or of another size is left out of this round,
            // including the stacking, because put would read and write with the wrong dimensions.
            if (!ComposeScreenshot(t, &cw, &ch, &px) || cw != x.w || ch != x.h || !x.image) continue;
            // Mapped first, so that the pixels land on a window the server
            // shows (a window manager that maps it later asks for them
            // again with Expose).
            if (!x.mapped) {
                XMapWindow(dpy_, x.xw);
                x.mapped = true;
                // The server need not keep the contents of an unmapped window, so the whole
                // picture is sent again.
                x.shown.clear();
            }
            for (const Band& b : damage(x, px)) put(x, px, b);
            x.shown.swap(px);
            order.push_back(x.xw);
        }
        // The X stacking follows the z-order, front first.
        if (order != stacking_ && !order.empty()) {
            XRaiseWindow(dpy_, order.front());
            XRestackWindows(dpy_, order.data(), static_cast<int>(order.size()));
            stacking_ = order;
        }
        HWND active = activeWindow();
        auto a = wins_.find(active);
        // Focus is given once for each change of the active window, so later syncs do not pull it
        // back from another application. If the window is not mapped yet, focusGiven_ stays as it
        // was and a later sync tries again.
        if (active != focusGiven_ && a != wins_.end() && a->second.mapped) {
            XSync(dpy_, False);
            XSetInputFocus(dpy_, a->second.xw, RevertToParent, CurrentTime);
            focusGiven_ = active;
        }
        XFlush(dpy_);
    }

    // Handles the waiting X events; true when they gave the program input.
    bool pump(bool block) {
        // XPending also counts events that Xlib has already read from the socket. Polling the
        // socket while those wait could block with input at hand.
        if (block && !XPending(dpy_)) {
            XFlush(dpy_);
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            ::poll(&p, 1, -1);
        }
        bool gave = false;
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            // handle stands on the left so that it runs for each event, even after one has already
            // given input.
            gave = handle(ev) || gave;
        }
        return gave || inputQueued();
    }

    HWND windowOf(::Window xw) {
        auto it = byX_.find(xw);
        // A window can be destroyed in the program before sync removes its X window. The check
        // with win drops events that arrive in between.
        return it == byX_.end() || !win(it->second) ? 0 : it->second;
    }

    // The X window covers the frame and caption too, so the offset is added to the window
    // rectangle, not the client area. With left at 100, an event at x = 5 gives 105.
    POINT screenPoint(HWND h, int x, int y) {
        RECT r;
        GetWindowRect(h, &r);
        return POINT{r.left + x, r.top + y};
    }

    bool handle(XEvent& ev) {
        HWND h = windowOf(ev.xany.window);
        if (!h) return false;
        switch (ev.type) {
            case Expose: {
                XWin& x = wins_[h];
                if (!x.image || x.shown.empty()) return false;
                // Clipped to the current size, as the event may have been sent before the window
                // shrank. The repaint comes from shown and does not compose the window again.
                Band b{ev.xexpose.y, std::min(x.h, ev.xexpose.y + ev.xexpose.height), ev.xexpose.x,
                       std::min(x.w, ev.xexpose.x + ev.xexpose.width)};
                if (b.y1 > b.y0 && b.x1 > b.x0) put(x, x.shown, b);
                return false;
            }
            case MotionNotify: {
                // Each later motion event overwrites ev, so a burst of movement is injected as one
                // move to the newest position.
                while (XCheckTypedWindowEvent(dpy_, ev.xany.window, MotionNotify, &ev)) {}
                POINT p = screenPoint(h, ev.xmotion.x, ev.xmotion.y);
                InjectMouseMove(p.x, p.y);
                return true;
            }
            case ButtonPress:
            case ButtonRelease: {
                unsigned b = ev.xbutton.button;
                if (b < 1 || b > 3) return false;  // wheels
                POINT p = screenPoint(h, ev.xbutton.x, ev.xbutton.y);
                // X counts left, middle, right as 1, 2, 3, while the injected numbers are 0 for
                // left, 1 for right and 2 for middle.
                InjectButton(b == 1 ? 0 : b == 3 ? 1 : 2, ev.type == ButtonPress, p.x, p.y);
                return true;
            }
            case KeyPress:
            case KeyRelease:
                return key(ev.xkey);
            case ClientMessage:
                if (ev.xclient.message_type == wmProtocols_ && static_cast<Atom>(ev.xclient.data.l[0]) == wmDelete_ &&
                    isEnabledForInput(win(h))) {
                    postMsg(h, WM_SYSCOMMAND, SC_CLOSE, 0);
                    return true;
                }
                return false;
            case ConfigureNotify: {
                // A window manager moved or resized the window.
                XWin& x = wins_[h];
                const XConfigureEvent& c = ev.xconfigure;
                bool sized = c.width != x.w || c.height != x.h;
                // By X convention, a window manager's synthetic event carries root coordinates,
                // whereas a real one is relative to the parent, which may be the manager's frame.
                // Only the synthetic position is therefore used.
                bool moved = c.send_event && (c.x != x.x || c.y != x.y);
                if (!sized && !moved) return false;
                RECT r;
                GetWindowRect(h, &r);
                int nx = moved ? c.x : r.left, ny = moved ? c.y : r.top;
                // Recording the position keeps the next sync from sending the same move back. The
                // size is left alone, so that sync notices the difference and makes an image to
                // fit.
                x.x = nx;
                x.y = ny;
                MoveWindow(h, nx, ny, sized ? c.width : r.right - r.left, sized ? c.height : r.bottom - r.top, TRUE);
                return true;
            }
            default:
                return false;
        }
    }

    bool key(XKeyEvent& e) {
        bool down = e.type == KeyPress;
        char text[8] = {};
        KeySym shifted = 0;
        int n = XLookupString(&e, text, sizeof text - 1, &shifted, nullptr);
        // Index 0 is the symbol without Shift, so Shift+A still reports the A key; Shift is
        // injected as a key of its own.
        KeySym ks = XLookupKeysym(&e, 0);
        int vk = vkOf(ks);
        if (vk) {
            InjectKey(vk, down);
            return true;
        }
        // A character no key of ours types: as a character.
        if (down && n == 1 && static_cast<unsigned char>(text[0]) >= 32) {
            InjectChar(static_cast<unsigned char>(text[0]));
            return true;
        }
        return false;
    }

    // Letters in either case give the same code: XK_a and XK_A both give 'A'. The result 0 means
    // no key, and key then tries the character.
    static int vkOf(KeySym ks) {
        if (ks >= XK_a && ks <= XK_z) return static_cast<int>('A' + (ks - XK_a));
        if (ks >= XK_A && ks <= XK_Z) return static_cast<int>('A' + (ks - XK_A));
        if (ks >= XK_0 && ks <= XK_9) return static_cast<int>('0' + (ks - XK_0));
        if (ks >= XK_F1 && ks <= XK_F24) return static_cast<int>(VK_F1 + (ks - XK_F1));
        if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<int>(VK_NUMPAD0 + (ks - XK_KP_0));
        static const struct {
            KeySym ks;
            int vk;
        } keys[] = {
            {XK_Return, VK_RETURN},   {XK_KP_Enter, VK_RETURN}, {XK_BackSpace, VK_BACK},  {XK_Tab, VK_TAB},
            {XK_ISO_Left_Tab, VK_TAB}, {XK_Escape, VK_ESCAPE},  {XK_space, VK_SPACE},     {XK_Delete, VK_DELETE},
            {XK_Insert, VK_INSERT},   {XK_Home, VK_HOME},       {XK_End, VK_END},         {XK_Prior, VK_PRIOR},
            {XK_Next, VK_NEXT},       {XK_Left, VK_LEFT},       {XK_Right, VK_RIGHT},     {XK_Up, VK_UP},
            {XK_Down, VK_DOWN},       {XK_Shift_L, VK_SHIFT},   {XK_Shift_R, VK_SHIFT},   {XK_Control_L, VK_CONTROL},
            {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},    {XK_Alt_R, VK_MENU},      {XK_Meta_L, VK_MENU},
            {XK_Caps_Lock, VK_CAPITAL}, {XK_Num_Lock, VK_NUMLOCK}, {XK_Scroll_Lock, VK_SCROLL}, {XK_Pause, VK_PAUSE},
            {XK_Print, VK_PRINT},     {XK_Help, VK_HELP},       {XK_Clear, VK_CLEAR},     {XK_KP_Multiply, VK_MULTIPLY},
            {XK_KP_Add, VK_ADD},      {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL},
            {XK_KP_Divide, VK_DIVIDE},
        };
        for (const auto& k : keys)
            if (k.ks == ks) return k.vk;
        if (ks >= 0x20 && ks < 0x7F) {  // punctuation: the key of the US keyboard that types it
            int vk;
            bool shift;
            keyForChar(static_cast<int>(ks), &vk, &shift);
            // Characters that need Shift on that keyboard are refused: a key typing '!' unshifted
            // gives 0 here and is injected as a character, not as the 1 key.
            if (vk && !shift) return vk;
        }
        return 0;
    }

    Display* dpy_;
    int screen_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 24;
    GC gc_;
    Atom wmProtocols_ = 0, wmDelete_ = 0, motifHints_ = 0;
    bool shmOk_ = false;
    int redShift_ = 16, greenShift_ = 8, blueShift_ = 0;
    std::map<HWND, XWin> wins_;
    std::map<::Window, HWND> byX_;
    std::vector<::Window> stacking_;
    // The window last given the X focus, which may differ from the active window until sync can
    // pass it on.
    HWND focusGiven_ = 0;
    bool changed_ = false;
    std::chrono::steady_clock::time_point lastPoll_{};
};

}  // namespace

// Returns null when no connection can be made or the screen has fewer than 24 bits of depth. On
// success the presenter owns the connection and closes it in its destructor.
std::unique_ptr<Presenter> MakeX11Presenter(const char* display) {
    // A server still busy with clients that just left can refuse a
    // connection for a moment: tries for about three seconds.
    Display* d = nullptr;
    // Nine attempts with eight pauses of 20, 40, 80, 160, 320, 640, 640 and 640 ms, 2540 ms in
    // all; there is no pause after the last attempt.
    for (int i = 0, wait = 20; i < 9 && !d; ++i, wait = std::min(wait * 2, 640)) {
        d = XOpenDisplay(display);
        if (!d && i < 8) ::poll(nullptr, 0, wait);
    }
    if (!d) return nullptr;
    if (DefaultDepth(d, DefaultScreen(d)) < 24) {  // pixels are sent as 32-bit words
        XCloseDisplay(d);
        return nullptr;
    }
    return std::make_unique<X11Presenter>(d);
}

}  // namespace w16
