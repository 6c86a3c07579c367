// Splines: the polylines of the curve, point for point, from each of the
// three forms; truncated end points; the canvas's scroll offset; too few
// points; coordinates so large or infinite that splitting must stop; and
// the PostScript form.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "kvcanvastest.h"
#include "kvgdi.h"
#include "kvlist.h"
#include "kvspline.h"
#include "kvutils.h"

namespace {

using Strings = std::vector<std::string>;

class Splines : public CanvasTest {
 protected:
  // The polylines drawn, each as its points.
  Strings Polylines() {
    Strings lines;
    for (const std::string& op : Ops()) {
      EXPECT_EQ(op.rfind("Polyline ", 0), 0u) << op;
      std::string points = op.substr(9);
      lines.push_back(points.substr(0, points.find(" pen=")));
    }
    return lines;
  }
};

// A list of new points that deletes them at the end.
class Points {
 public:
  Points(std::initializer_list<std::pair<float, float>> points) {
    list.DeleteContents(true);
    for (const auto& [x, y] : points) list.Append(new kvFloatPoint(x, y));
  }
  kvList list;
};

TEST_F(Splines, TwoAndThreeControlPointsGiveThePolylinesOfTheCurve) {
  Points line({{0, 0}, {100, 50}});
  dc->DrawSpline(&line.list);
  Points corner({{0, 0}, {20, 0}, {20, 20}});
  dc->DrawSpline(&corner.list);
  EXPECT_EQ(Polylines(), Strings({"(0,0) (50,25) (100,50)", "(0,0) (10,0) (14,1) (18,3) (19,6) (20,10) (20,20)"}));
}

TEST_F(Splines, TheArrayAndThreePointFormsDrawTheSameCurve) {
  kvFloatPoint array[] = {{0, 0}, {20, 0}, {20, 20}};
  dc->DrawSpline(3, array);
  dc->DrawSpline(0, 0, 20, 0, 20, 20);
  canvas->DrawSpline(0, 0, 20, 0, 20, 20);
  const std::string curve = "(0,0) (10,0) (14,1) (18,3) (19,6) (20,10) (20,20)";
  EXPECT_EQ(Polylines(), Strings({curve, curve, curve}));
}

TEST_F(Splines, TheEndPointsAreTruncatedAndTheMidpointsRounded) {
  Points points({{10.7f, 3.9f}, {30.6f, 3.9f}, {50.9f, 20.99f}});
  dc->DrawSpline(&points.list);
  Strings lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 14), "(10,3) (21,4) ");  // (20.65, 3.9) rounds to (21, 4)
  EXPECT_EQ(lines[0].substr(lines[0].size() - 7), "(50,20)");
}

TEST_F(Splines, ASplineOnAScrolledCanvasIsShiftedLikeAnyDrawing) {
  canvas->SetScrollbars(10, 10, 100, 100, 5, 5, 1, 2);
  Ops();
  Points line({{0, 0}, {100, 50}});
  dc->DrawSpline(&line.list);
  EXPECT_EQ(Polylines(), Strings({"(-10,-20) (40,5) (90,30)"}));
}

TEST_F(Splines, FewerThanTwoPointsDrawNothing) {
  kvList empty;
  dc->DrawSpline(&empty);
  Points one({{5, 5}});
  dc->DrawSpline(&one.list);
  dc->DrawSpline(1, static_cast<kvFloatPoint*>(nullptr));
  dc->DrawSpline(static_cast<kvList*>(nullptr));
  EXPECT_TRUE(Ops().empty());
}

TEST_F(Splines, HugeAndInfiniteCoordinatesEnd) {
  const float inf = INFINITY;
  struct Case {
    std::vector<std::pair<float, float>> points;
  } cases[] = {
      {{{0, 0}, {1e30f, 0}, {1e30f, 1e30f}}},
      {{{0, 0}, {inf, 0}, {0, inf}, {NAN, 5}}},
      {{{-3e38f, 3e38f}, {3e38f, -3e38f}, {-3e38f, -3e38f}}},
  };
  for (const Case& c : cases) {
    kvList list;
    std::vector<kvFloatPoint> points;
    points.reserve(c.points.size());
    for (const auto& [x, y] : c.points) points.emplace_back(x, y);
    for (kvFloatPoint& p : points) list.Append(&p);
    dc->DrawSpline(&list);
    const w16::DisplayList* drawn = w16::GetDisplayList(CanvasHandle());
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->ops.size(), 1u);
    // At most 2 to the 16th sections of two points each for every span.
    EXPECT_LE(drawn->ops[0].args.size() / 2, (c.points.size() - 2) * 2 * 65536 + 3);
    for (int v : drawn->ops[0].args) {
      EXPECT_GE(v, -32768);
      EXPECT_LE(v, 32767);
    }
    Ops();
  }
}

// The curve split by plain recursion, every section to the end, with each
// point equal to the one before it left out.
class PlainCurve {
 public:
  explicit PlainCurve(const std::vector<std::pair<float, float>>& points) {
    Add(ToShortUnits(points[0].first), ToShortUnits(points[0].second));
    float cx1 = (points[0].first + points[1].first) / 2.0f, cy1 = (points[0].second + points[1].second) / 2.0f;
    float cx2 = (cx1 + points[1].first) / 2.0f, cy2 = (cy1 + points[1].second) / 2.0f;
    for (size_t i = 2; i < points.size(); i++) {
      auto [px, py] = points[i - 1];
      auto [x, y] = points[i];
      float cx4 = (px + x) / 2.0f, cy4 = (py + y) / 2.0f;
      Split(cx1, cy1, cx2, cy2, (px + cx4) / 2.0f, (py + cy4) / 2.0f, cx4, cy4, 0);
      cx1 = cx4, cy1 = cy4, cx2 = (x + cx4) / 2.0f, cy2 = (y + cy4) / 2.0f;
    }
    Add(Round(cx1), Round(cy1));
    Add(ToShortUnits(points.back().first), ToShortUnits(points.back().second));
  }
  // As the display list shows it: "(x,y) (x,y) ...", or nothing for fewer
  // than two points.
  Strings Drawn() const {
    if (points.size() < 2) return {};
    std::string text;
    for (const auto& [x, y] : points) {
      char point[32];
      std::snprintf(point, sizeof point, "%s(%d,%d)", text.empty() ? "" : " ", x, y);
      text += point;
    }
    return {text};
  }

 private:
  static int Round(float v) { return ToShortUnits(static_cast<double>(v) + 0.5); }
  void Add(int x, int y) {
    if (points.empty() || points.back() != std::make_pair(x, y)) points.emplace_back(x, y);
  }
  void Split(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int depth) {
    float xm = (x2 + x3) / 2.0f, ym = (y2 + y3) / 2.0f;
    if ((std::fabs(x1 - xm) >= 5 || std::fabs(y1 - ym) >= 5 || std::fabs(xm - x4) >= 5 || std::fabs(ym - y4) >= 5) &&
        depth < 16) {
      Split(x1, y1, (x1 + x2) / 2.0f, (y1 + y2) / 2.0f, (x2 + xm) / 2.0f, (y2 + ym) / 2.0f, xm, ym, depth + 1);
      Split(xm, ym, (xm + x3) / 2.0f, (ym + y3) / 2.0f, (x3 + x4) / 2.0f, (y3 + y4) / 2.0f, x4, y4, depth + 1);
      return;
    }
    Add(Round(x1), Round(y1));
    Add(Round(xm), Round(ym));
  }
  std::vector<std::pair<int, int>> points;
};

// Points that round to the one before them are left out, and sections
// beyond the 16-bit range are not split down to points that all round to
// the same corner; the polyline is what full splitting gives, without its
// repeats.
TEST_F(Splines, RepeatedPointsAreLeftOutOfThePolyline) {
  const float inf = INFINITY;
  std::vector<std::vector<std::pair<float, float>>> cases = {
      {{0, 0}, {0.4f, 0.2f}, {0.3f, 0.1f}, {50, 50}},
      {{5, 5}, {5.2f, 5}, {5, 5.3f}},
      {{-1e9f, -1e9f}, {1e9f, -1e9f}, {1e9f, 1e9f}},
      {{40000, 5}, {40000, 100}, {-40000, 100}, {-40000, -50000}, {10, 10}, {1e7f, 1e7f}},
      {{3e38f, 3e38f}, {-3e38f, 3e38f}, {5, 5}, {inf, -inf}},
      {{0, 0}, {NAN, 40000}, {40000, 40000}, {40000, 50000}},
      // Just inside and just beyond both ends of the range.
      {{32762, 32765}, {32770, 32900}, {32763, 40000}, {40000, 32764}, {-32768.4f, -32769}, {-32767, -40000},
       {-40000, -32768.6f}, {-32768.5f, -32768.5f}},
  };
  std::vector<std::pair<float, float>> far;
  for (int i = 0; i < 30; i++) far.emplace_back(i % 2 ? 1e9f : -1e9f, i % 3 ? 1e9f : -1e9f);
  cases.push_back(far);
  for (const auto& points : cases) {
    std::vector<kvFloatPoint> array;
    for (const auto& [x, y] : points) array.emplace_back(x, y);
    dc->DrawSpline(static_cast<int32_t>(array.size()), array.data());
    EXPECT_EQ(Polylines(), PlainCurve(points).Drawn()) << points.size() << " points from " << points[0].first;
  }
}

// 3000 control points at the corners of a square 2 * 10^9 wide: every
// point of the polyline differs from the one before it, and the polyline
// follows the edges of the 16-bit range in a few points a section.
TEST_F(Splines, ASplineFarOutsideTheRangeGivesAShortPolyline) {
  std::vector<kvFloatPoint> array;
  for (int i = 0; i < 3000; i++) array.emplace_back(i % 2 ? 1e9f : -1e9f, i % 3 ? 1e9f : -1e9f);
  dc->DrawSpline(static_cast<int32_t>(array.size()), array.data());
  const w16::DisplayList* drawn = w16::GetDisplayList(CanvasHandle());
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->ops.size(), 1u);
  const std::vector<int>& args = drawn->ops[0].args;
  EXPECT_LE(args.size() / 2, 3000u * 20);
  for (size_t i = 2; i + 1 < args.size(); i += 2)
    EXPECT_TRUE(args[i] != args[i - 2] || args[i + 1] != args[i - 1]) << "point " << i / 2;
}

TEST_F(Splines, ThePostScriptFormWritesOneLinePerSection) {
  Points corner({{0, 0}, {20, 0}, {20, 20}});
  EXPECT_EQ(SplinePostScript(&corner.list, 100),
            "newpath 0.00 100.00 moveto 10.00 100.00 lineto\n"
            "10.00 100.00 20.00 100.00 20.00 90.00 DrawSplineSection\n"
            "20.00 80.00 lineto stroke\n");
  EXPECT_EQ(SplinePostScript(nullptr, 100), "");
  EXPECT_NE(std::string(kvSplinePostScriptProlog).find("/DrawSplineSection {"), std::string::npos);
  EXPECT_NE(std::string(kvSplinePostScriptProlog).find("0.666667"), std::string::npos);
}

}  // namespace
