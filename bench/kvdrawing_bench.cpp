// kvdrawing_bench.cpp: draws 100,000 lines and 10,000 filled polygons on a
// shown canvas through its device context (each primitive reaches the
// display list and the raster), with a handle borrowed for each primitive
// and for the whole series; draws lines, an outline and a spline from far
// outside a memory bitmap; and runs 10,000 DDE request round trips between
// a client and a server of this process.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "kvbench.h"
#include "kvcanvas.h"
#include "kvdckinds.h"
#include "kvdde.h"
#include "kvframe.h"
#include "kvgdi.h"

namespace {

// A shown frame holding a canvas of 400 by 300 pixels.
class Drawing {
 public:
  Drawing() : frame(nullptr, "Drawing", 0, 0, 480, 400) {
    frame.Show(true);
    canvas = new kvCanvas(&frame, 0, 0, 400, 300);
    dc = canvas->GetDC();
  }
  Library library;
  kvFrame frame;
  kvCanvas* canvas = nullptr;
  kvCanvasDC* dc = nullptr;
};

void BM_CanvasLines(benchmark::State& state) {
  const bool series = state.range(0) != 0;
  constexpr int kLines = 100000;
  Drawing drawing;
  kvPen pen("BLUE", 1, kvSOLID);
  drawing.dc->SetPen(&pen);
  for (auto _ : state) {
    if (series) drawing.dc->BeginDrawing();
    for (int i = 0; i < kLines; i++) {
      float x = static_cast<float>(i % 400), y = static_cast<float>((i * 7) % 300);
      drawing.dc->DrawLine(x, y, 399.0f - x, 299.0f - y);
    }
    if (series) drawing.dc->EndDrawing();
  }
  drawing.dc->SetPen(nullptr);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CanvasLines)->ArgName("series")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CanvasFilledPolygons(benchmark::State& state) {
  constexpr int kPolygons = 10000;
  Drawing drawing;
  kvBrush brush("RED", kvSOLID);
  drawing.dc->SetBrush(&brush);
  kvFloatPoint hexagon[] = {{20, 0}, {40, 10}, {40, 30}, {20, 40}, {0, 30}, {0, 10}};
  for (auto _ : state) {
    drawing.dc->BeginDrawing();
    for (int i = 0; i < kPolygons; i++)
      drawing.dc->DrawPolygon(6, hexagon, static_cast<float>(i % 360), static_cast<float>((i * 13) % 260),
                              kvODDEVEN_RULE);
    drawing.dc->EndDrawing();
  }
  drawing.dc->SetBrush(nullptr);
  state.SetItemsProcessed(state.iterations() * kPolygons);
}
BENCHMARK(BM_CanvasFilledPolygons)->Unit(benchmark::kMillisecond);

// A memory device context on a bitmap of 100 by 100 pixels, with a user
// scale of 1000 across: lines of 60,000 units run 60 million pixels, almost
// all of them outside the bitmap.
class FarOffDrawing {
 public:
  FarOffDrawing() : bitmap(100, 100, 0) {
    memory.SelectObject(&bitmap);
    memory.SetUserScale(1000.0f, 1.0f);
  }
  Library library;
  kvBitmap bitmap;  // outlives the device context it is selected into
  kvMemoryDC memory;
};

void BM_FarOffLine(benchmark::State& state) {
  FarOffDrawing drawing;
  for (auto _ : state) drawing.memory.DrawLine(-30000.0f, 5.0f, 30000.0f, 5.0f);
}
BENCHMARK(BM_FarOffLine)->Unit(benchmark::kMicrosecond);

// An outline of 3000 such points, crossing the bitmap at every segment.
void BM_FarOffOutline(benchmark::State& state) {
  FarOffDrawing drawing;
  std::vector<kvFloatPoint> points;
  for (int i = 0; i < 3000; i++) points.emplace_back(i % 2 ? 30000.0f : -30000.0f, static_cast<float>(i % 100));
  for (auto _ : state) drawing.memory.DrawLines(static_cast<int32_t>(points.size()), points.data(), 0.0f, 0.0f);
}
BENCHMARK(BM_FarOffOutline)->Unit(benchmark::kMillisecond);

// A spline of 30 or 3000 control points at plus and minus 10^9, whose
// sections saturate the 16-bit coordinates.
void BM_FarOffSpline(benchmark::State& state) {
  FarOffDrawing drawing;
  std::vector<kvFloatPoint> points;
  for (int i = 0; i < state.range(0); i++) points.emplace_back(i % 2 ? 1e9f : -1e9f, i % 3 ? 1e9f : -1e9f);
  for (auto _ : state) drawing.memory.DrawSpline(static_cast<int32_t>(points.size()), points.data());
}
BENCHMARK(BM_FarOffSpline)->ArgName("points")->Arg(30)->Arg(3000)->Unit(benchmark::kMillisecond);

// A server connection that answers every request with the same text.
class Answering : public kvDDEConnection {
 public:
  char* OnRequest(const char*, const char*, int32_t*, int16_t) override { return answer; }
  char answer[32] = "(temperature 21.5)";
};

class AnsweringServer : public kvDDEServer {
 public:
  kvGenericConnection* OnAcceptConnection(const char*) override { return new Answering(); }
};

void BM_DdeRequests(benchmark::State& state) {
  constexpr int kRequests = 10000;
  Library library;
  StartDDE();
  AnsweringServer server;
  server.Create("Quorvel");
  kvDDEClient client;
  kvGenericConnection* connection = client.MakeConnection("", "Quorvel", "facts");
  size_t received = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRequests; i++) {
      char* text = connection ? connection->Request("sensor", nullptr, kvCF_TEXT) : nullptr;
      received += text ? std::strlen(text) : 0;
    }
  }
  state.counters["bytes_per_request"] =
      static_cast<double>(received) / static_cast<double>(state.iterations() * kRequests);
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_DdeRequests)->Unit(benchmark::kMillisecond);

}  // namespace
