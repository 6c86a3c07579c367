// kvpanels_bench.cpp: lays out a panel of 1,000 items (buttons, texts and
// check boxes in rows of ten, then Fit), reporting the cost per item; and
// fills a list box with 100,000 strings, one Append at a time and with
// SetStrings, reporting the cost per string, and reads its strings back.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kvapp.h"
#include "kvbutton.h"
#include "kvframe.h"
#include "kvlistbox.h"
#include "kvpanel.h"
#include "kvtext.h"
#include "w16hooks.h"

namespace {

// A fresh window system with the library started on it for one benchmark.
class Library {
 public:
  Library() {
    // The reset comes first so that the library starts on a window system with nothing left in it
    // from the benchmark before.
    w16::Reset();
    InitialiseLibrary(w16::Instance());
  }
  ~Library() { CleanUpLibrary(); }
  // A copy would run CleanUpLibrary a second time for one start.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// Times only the creation of the items and Fit: the frame and panel are built and deleted while
// the clock is paused, so each iteration fills a new panel. The Library is declared first and so
// outlives every frame.
void BM_PanelLayOut(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  Library library;
  for (auto _ : state) {
    state.PauseTiming();
    auto* frame = new kvFrame(nullptr, "Form", 0, 0, 640, 480);
    auto* panel = new kvPanel(frame, 0, 0, 600, 440);
    frame->Show(true);
    state.ResumeTiming();
    for (int i = 0; i < items; i++) {
      // Breaks the row before items 10, 20, 30 and so on, but not before item 0, which would open
      // with an empty row: 100 items take 9 breaks and make ten rows.
      if (i % 10 == 0 && i > 0) panel->NewLine();
      switch (i % 3) {
        case 0: new kvButton(panel, nullptr, "Button"); break;
        case 1: new kvText(panel, nullptr, "Name:", "value", -1, -1, 120, -1); break;
        default: new kvCheckBox(panel, nullptr, "Check"); break;
      }
    }
    panel->Fit();
    state.PauseTiming();
    benchmark::DoNotOptimize(panel->extentHeight);
    delete frame;
    state.ResumeTiming();
  }
  // An inverted rate is seconds divided by the value, so dividing the item count by 1e6 gives
  // microseconds: 1,000 items laid out in 2 ms per iteration give 0.002 / 0.001 = 2.
  state.counters["us_per_item"] = benchmark::Counter(static_cast<double>(items) * state.iterations() / 1e6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PanelLayOut)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

std::vector<std::string> Strings(int count) {
  std::vector<std::string> strings;
  strings.reserve(static_cast<size_t>(count));
  // The text differs for each index while the sensor number repeats after 97: index 100 gives
  // "f-100 (reading sensor-3)".
  for (int i = 0; i < count; i++) strings.push_back("f-" + std::to_string(i) + " (reading sensor-" + std::to_string(i % 97) + ")");
  return strings;
}

// The strings are built once, before the loop, and the frame is already shown when the clock
// resumes, so the time is that of appending to a list in a shown frame.
void BM_ListBoxAppend(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Library library;
  std::vector<std::string> strings = Strings(count);
  for (auto _ : state) {
    state.PauseTiming();
    auto* frame = new kvFrame(nullptr, "Form", 0, 0, 640, 480);
    auto* panel = new kvPanel(frame, 0, 0, 600, 440);
    auto* list = new kvListBox(panel, nullptr, "Facts:", kvLB_SINGLE, -1, -1, 400, 300, 0, nullptr);
    frame->Show(true);
    state.ResumeTiming();
    for (const std::string& s : strings) list->Append(s.c_str());
    state.PauseTiming();
    benchmark::DoNotOptimize(list->Number());
    delete frame;
    state.ResumeTiming();
  }
  // Dividing by 1e9 makes the inverted rate nanoseconds: 100,000 strings in 10 ms give 0.01 /
  // 0.0001 = 100.
  state.counters["ns_per_string"] = benchmark::Counter(static_cast<double>(count) * state.iterations() / 1e9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListBoxAppend)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListBoxSetStrings(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Library library;
  std::vector<std::string> strings = Strings(count);
  std::vector<const char*> texts;
  // These pointers borrow from the strings, which must be neither changed nor moved until the last
  // SetStrings call.
  for (const std::string& s : strings) texts.push_back(s.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    auto* frame = new kvFrame(nullptr, "Form", 0, 0, 640, 480);
    auto* panel = new kvPanel(frame, 0, 0, 600, 440);
    auto* list = new kvListBox(panel, nullptr, "Facts:", kvLB_SINGLE, -1, -1, 400, 300, 0, nullptr);
    frame->Show(true);
    state.ResumeTiming();
    list->SetStrings(count, texts.data());
    state.PauseTiming();
    benchmark::DoNotOptimize(list->Number());
    delete frame;
    state.ResumeTiming();
  }
  state.counters["ns_per_string"] = benchmark::Counter(static_cast<double>(count) * state.iterations() / 1e9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListBoxSetStrings)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reads every string back (each at its own length) from a list of 30,000:
// the indices of the window system's list messages are 16-bit.
void BM_ListBoxGetString(benchmark::State& state) {
  // Stays below 32,767, the largest int16_t, so the cast of the index in the loop keeps its value.
  const int count = 30000;
  Library library;
  std::vector<std::string> strings = Strings(count);
  auto* frame = new kvFrame(nullptr, "Form", 0, 0, 640, 480);
  auto* panel = new kvPanel(frame, 0, 0, 600, 440);
  auto* list = new kvListBox(panel, nullptr, nullptr, kvLB_SINGLE, -1, -1, 400, 300, 0, nullptr);
  for (const std::string& s : strings) list->Append(s.c_str());
  for (auto _ : state) {
    // Summing the lengths makes the loop read each returned text to its end, and gives the
    // compiler a result it must keep.
    size_t total = 0;
    for (int i = 0; i < count; i++) total += std::char_traits<char>::length(list->GetString(static_cast<int16_t>(i)));
    benchmark::DoNotOptimize(total);
  }
  state.counters["ns_per_string"] = benchmark::Counter(static_cast<double>(count) * state.iterations() / 1e9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Must come before the end of the function, where the Library's destructor shuts the library
  // down.
  delete frame;
}
BENCHMARK(BM_ListBoxGetString)->Unit(benchmark::kMillisecond);

}  // namespace
