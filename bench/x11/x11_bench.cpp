// The X11 presenter's repaint of a 640x480 window: every pixel changed (a
// full repaint) and a small rectangle changed, each shown on the display
// and waited for. Needs a display (DISPLAY, for instance under Xvfb); without
// one the benchmarks say so and skip.
#include <benchmark/benchmark.h>

#include "w16hooks.h"
#include "windows.h"

#include <X11/Xlib.h>

namespace {

LRESULT CALLBACK plainProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

struct Scene {
    w16::Presenter* presenter = nullptr;
    w16::X11View* view = nullptr;
    HWND window = 0;
    HDC dc = 0;
    HBRUSH brushes[2] = {0, 0};

    bool open() {
        w16::Reset();
        auto p = w16::MakeX11Presenter(nullptr);
        if (!p) return false;
        presenter = p.get();
        view = dynamic_cast<w16::X11View*>(presenter);
        w16::SetPresenter(std::move(p));
        WNDCLASS wc{};
        wc.lpfnWndProc = plainProc;
        wc.hInstance = w16::Instance();
        wc.lpszClassName = "bench";
        RegisterClass(&wc);
        // A pop-up without frame: the whole 640x480 window is client area.
        window = CreateWindowEx(0, "bench", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, w16::Instance(), nullptr);
        dc = GetDC(window);
        brushes[0] = CreateSolidBrush(RGB(200, 30, 30));
        brushes[1] = CreateSolidBrush(RGB(30, 30, 200));
        presenter->Sync();
        return window != 0;
    }

    void show() {
        presenter->Sync();
        XSync(static_cast<Display*>(view->XDisplay()), False);
    }
};

// One window on the display for the whole run.
Scene* scene() {
    static Scene* s = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        s = new Scene();
        if (!s->open()) {
            delete s;
            s = nullptr;
        }
    }
    return s;
}

void repaint(benchmark::State& state, const RECT& area) {
    Scene* s = scene();
    if (!s) {
        state.SkipWithError("no X display");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        FillRect(s->dc, &area, s->brushes[k++ & 1]);
        w16::ClearDisplayList(s->window);
        s->show();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_X11FullRepaint640x480(benchmark::State& state) { repaint(state, RECT{0, 0, 640, 480}); }
BENCHMARK(BM_X11FullRepaint640x480)->Unit(benchmark::kMillisecond);

void BM_X11SmallDamage(benchmark::State& state) { repaint(state, RECT{300, 200, 340, 220}); }
BENCHMARK(BM_X11SmallDamage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
