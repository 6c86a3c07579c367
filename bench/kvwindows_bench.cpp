// kvwindows_bench.cpp: writes lines to a text window (a console that keeps
// growing), reporting the cost per line at 1,000, 10,000 and 100,000 lines
// so that a cost that grows with the lines already shown stands out; and
// creates and destroys 1,000 frames, each with a menu bar of three menus;
// and deletes a menu holding many submenus, a window with many children.
#include <benchmark/benchmark.h>

#include <string>

#include "kvapp.h"
#include "kvbench.h"
#include "kvframe.h"
#include "kvmenu.h"
#include "kvtextwin.h"
#include "w16hooks.h"

namespace {

void BM_TextWindowWriteLines(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  Library library;
  std::string text = "f-1     (reading (sensor temperature) (value 21.5) (certainty 0.9))\n";
  for (auto _ : state) {
    state.PauseTiming();
    auto* frame = new kvFrame(nullptr, "Console", 0, 0, 480, 450);
    auto* console = new kvTextWindow(frame, 0, 0, 480, 400);
    frame->Show(true);
    state.ResumeTiming();
    for (int i = 0; i < lines; i++) console->WriteText(text.c_str());
    state.PauseTiming();
    benchmark::DoNotOptimize(console->GetNumberOfLines());
    delete frame;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["ns_per_line"] =
      benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TextWindowWriteLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

kvMenu* MenuOf(int firstId) {
  auto* menu = new kvMenu();
  for (int i = 0; i < 5; i++) {
    std::string label = "&Entry " + std::to_string(firstId + i);
    menu->Append(static_cast<int16_t>(firstId + i), label.c_str(), "Help text", i % 2 == 0);
  }
  return menu;
}

void BM_FramesWithMenus(benchmark::State& state) {
  Library library;
  for (auto _ : state) {
    for (int i = 0; i < 1000; i++) {
      auto* frame = new kvFrame(nullptr, "Frame", 10, 10, 300, 200);
      auto* bar = new kvMenuBar();
      bar->Append(MenuOf(100), "&File");
      bar->Append(MenuOf(200), "&Edit");
      bar->Append(MenuOf(300), "&Help");
      frame->SetMenuBar(bar);
      frame->CreateStatusLine(2, "status");
      delete frame;
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FramesWithMenus)->Unit(benchmark::kMillisecond);

// The submenus are the menu's children, each deleted with it.
void BM_DeleteMenuWithSubmenus(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Library library;
  for (auto _ : state) {
    state.PauseTiming();
    auto* menu = new kvMenu();
    for (int i = 0; i < count; i++) menu->AppendSubMenu(static_cast<int16_t>(i), "Sub", new kvMenu(), nullptr);
    state.ResumeTiming();
    delete menu;
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DeleteMenuWithSubmenus)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
