// Splines: the polylines of the curve, point for point, from each of the
// three forms; truncated end points; the canvas's scroll offset; too few
// points; coordinates so large or infinite that splitting must stop; and
// the PostScript form.
#include <cmath>
#include <string>
#include <vector>

#include "kvcanvastest.h"
#include "kvgdi.h"
#include "kvlist.h"
#include "kvspline.h"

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
