// Splines: the control points turned into sections, the sections flattened
// by midpoint subdivision, and the polyline drawn through the device
// context; also the PostScript form of the curve.
#include "kvspline.h"

#include <cmath>
#include <cstdio>

#include "kvdc.h"
#include "kvgdi.h"
#include "kvlist.h"
#include "kvutils.h"

namespace {

// A section of the curve: start point, two inner control points, end
// point; and how many splits made it.
struct Section {
  float x1, y1, x2, y2, x3, y3, x4, y4;
  int depth;
};

// Depth-first splitting holds at most one section more than the depth.
constexpr int kStackSize = 32;
constexpr int kMaxDepth = 16;
constexpr float kFlatEnough = 5.0f;

Section sectionStack[kStackSize];
int sectionCount = 0;

void PushSection(const Section& section) {
  if (sectionCount < kStackSize) sectionStack[sectionCount++] = section;
}

bool PopSection(Section* section) {
  if (sectionCount == 0) return false;
  *section = sectionStack[--sectionCount];
  return true;
}

// The polyline being collected; it is empty between drawings.
kvList& OutputList() {
  static kvList output;
  return output;
}

int16_t Rounded(float value) { return ToShortUnits(static_cast<double>(value) + 0.5); }

kvFloatPoint* PointAt(kvNode* node) { return static_cast<kvFloatPoint*>(node->Payload()); }

}  // namespace

void kvGenericDC::DrawSpline(kvList* points) {
  kvSpline spline(points);
  DrawQuadraticSpline(this, &spline);
}

// A point equal to the last one adds nothing to the polyline and is
// skipped, so that sections far outside the 16-bit range, whose points all
// round to the same corner, do not make one point of every split.
void AddSplinePoint(int16_t x, int16_t y) {
  kvList& output = OutputList();
  if (kvNode* last = output.Tail(); last && PointAt(last)->x == x && PointAt(last)->y == y) return;
  output.Append(new kvFloatPoint(x, y));
}

namespace {

// Whether the four values all round to the same end of the 16-bit range
// (a NaN rounds to neither). Halving keeps the points of a section's halves
// between the extremes of its own, so a section whose coordinates all do
// yields one point however it is split.
bool RoundToOneEnd(float a, float b, float c, float d) {
  constexpr float kTop = 32766.5f, kBottom = -32768.5f;
  return (a >= kTop && b >= kTop && c >= kTop && d >= kTop) ||
         (a <= kBottom && b <= kBottom && c <= kBottom && d <= kBottom);
}

bool RoundsToOnePoint(const Section& s) {
  return RoundToOneEnd(s.x1, s.x2, s.x3, s.x4) && RoundToOneEnd(s.y1, s.y2, s.y3, s.y4);
}

}  // namespace

void SubdivideSplineSection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
  sectionCount = 0;
  PushSection(Section{x1, y1, x2, y2, x3, y3, x4, y4, 0});
  Section s;
  while (PopSection(&s)) {
    float xm = (s.x2 + s.x3) / 2.0f, ym = (s.y2 + s.y3) / 2.0f;
    bool far = std::fabs(s.x1 - xm) >= kFlatEnough || std::fabs(s.y1 - ym) >= kFlatEnough ||
               std::fabs(xm - s.x4) >= kFlatEnough || std::fabs(ym - s.y4) >= kFlatEnough;
    if (far && s.depth < kMaxDepth && !RoundsToOnePoint(s)) {
      // The second half goes below the first, so the points come out in
      // the order of the curve.
      PushSection(Section{xm, ym, (xm + s.x3) / 2.0f, (ym + s.y3) / 2.0f, (s.x3 + s.x4) / 2.0f, (s.y3 + s.y4) / 2.0f,
                          s.x4, s.y4, s.depth + 1});
      PushSection(Section{s.x1, s.y1, (s.x1 + s.x2) / 2.0f, (s.y1 + s.y2) / 2.0f, (s.x2 + xm) / 2.0f,
                          (s.y2 + ym) / 2.0f, xm, ym, s.depth + 1});
    } else {
      AddSplinePoint(Rounded(s.x1), Rounded(s.y1));
      AddSplinePoint(Rounded(xm), Rounded(ym));
    }
  }
}

// The polyline moves out of the shared list before it is drawn, so a
// drawing that itself draws a spline finds the list empty.
void DrawSplinePoints(kvGenericDC* dc) {
  kvList polyline;
  kvList& output = OutputList();
  while (kvNode* node = output.Head()) {
    polyline.Append(node->Payload());
    output.DeleteNode(node);
  }
  if (dc) dc->DrawLines(&polyline, 0.0f, 0.0f);
  while (kvNode* node = polyline.Head()) {
    delete PointAt(node);
    polyline.DeleteNode(node);
  }
}

void DrawQuadraticSpline(kvGenericDC* dc, kvSpline* spline) {
  kvList* points = spline ? spline->points : nullptr;
  if (!points || points->Number() < 2) return;
  kvNode* node = points->Head();
  kvFloatPoint* first = PointAt(node);
  kvFloatPoint* second = PointAt(node->Successor());
  float x1 = first->x, y1 = first->y, x2 = second->x, y2 = second->y;
  AddSplinePoint(ToShortUnits(x1), ToShortUnits(y1));
  float cx1 = (x1 + x2) / 2.0f, cy1 = (y1 + y2) / 2.0f;
  float cx2 = (cx1 + x2) / 2.0f, cy2 = (cy1 + y2) / 2.0f;
  kvFloatPoint* previous = second;
  for (kvNode* at = node->Successor()->Successor(); at; at = at->Successor()) {
    kvFloatPoint* point = PointAt(at);
    float x = point->x, y = point->y;
    float cx4 = (previous->x + x) / 2.0f, cy4 = (previous->y + y) / 2.0f;
    float cx3 = (previous->x + cx4) / 2.0f, cy3 = (previous->y + cy4) / 2.0f;
    SubdivideSplineSection(cx1, cy1, cx2, cy2, cx3, cy3, cx4, cy4);
    cx1 = cx4;
    cy1 = cy4;
    cx2 = (x + cx4) / 2.0f;
    cy2 = (y + cy4) / 2.0f;
    previous = point;
  }
  AddSplinePoint(Rounded(cx1), Rounded(cy1));
  AddSplinePoint(ToShortUnits(previous->x), ToShortUnits(previous->y));
  DrawSplinePoints(dc);
}

// ---- PostScript ----

const char* const kvSplinePostScriptProlog =
    "/DrawSplineSection {\n"
    "  /y3 exch def /x3 exch def /y2 exch def /x2 exch def /y1 exch def /x1 exch def\n"
    "  x1 x2 x1 sub 0.666667 mul add y1 y2 y1 sub 0.666667 mul add\n"
    "  x3 x2 x3 sub 0.666667 mul add y3 y2 y3 sub 0.666667 mul add\n"
    "  x3 y3 curveto\n"
    "} def\n";

namespace {

void AppendPoint(std::string& out, double x, double y, float pageHeight) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f", x, pageHeight - y);
  out += text;
}

}  // namespace

// Each section runs from one midpoint of the control polygon to the next
// with the control point between them in the middle.
std::string SplinePostScript(kvList* points, float pageHeight) {
  std::string out;
  if (!points || points->Number() < 2) return out;
  kvNode* node = points->Head();
  kvFloatPoint* previous = PointAt(node->Successor());
  kvFloatPoint* first = PointAt(node);
  double mx = (static_cast<double>(first->x) + previous->x) / 2.0, my = (static_cast<double>(first->y) + previous->y) / 2.0;
  out += "newpath ";
  AppendPoint(out, first->x, first->y, pageHeight);
  out += " moveto ";
  AppendPoint(out, mx, my, pageHeight);
  out += " lineto\n";
  for (kvNode* at = node->Successor()->Successor(); at; at = at->Successor()) {
    kvFloatPoint* point = PointAt(at);
    double nx = (static_cast<double>(previous->x) + point->x) / 2.0, ny = (static_cast<double>(previous->y) + point->y) / 2.0;
    AppendPoint(out, mx, my, pageHeight);
    out += " ";
    AppendPoint(out, previous->x, previous->y, pageHeight);
    out += " ";
    AppendPoint(out, nx, ny, pageHeight);
    out += " DrawSplineSection\n";
    mx = nx;
    my = ny;
    previous = point;
  }
  AppendPoint(out, previous->x, previous->y, pageHeight);
  out += " lineto stroke\n";
  return out;
}
