// Splines: the quadratic B-spline through a list of control points, which
// starts at the first point, ends at the last and touches the midpoints of
// the control polygon between them. It is flattened into a polyline by
// midpoint subdivision on an explicit stack of sections and drawn with the
// device context's lines, so it is shifted by a canvas like any polyline.
#pragma once

#include <cstdint>
#include <string>

#include "kvroot.h"

class kvGenericDC;
class kvList;

// The control points of one drawing: a list of kvFloatPoint, not owned.
class kvSpline : public kvRootObject {
 public:
  explicit kvSpline(kvList* points) : points(points) {}
  kvList* points;
};

// The curve of a spline with at least two control points; fewer draw
// nothing.
void DrawQuadraticSpline(kvGenericDC* dc, kvSpline* spline);
// Flattens one section (start point, two inner control points, end point)
// into the output polyline. A section is split while its ends lie 5 units or
// more from its middle, at most 16 times, so that any coordinates end; a
// section whose points all round to one corner beyond the 16-bit range is
// not split at all, as every split would give that same point.
void SubdivideSplineSection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
// Appends a point to the output polyline, unless it equals the last one.
void AddSplinePoint(int16_t x, int16_t y);
// Draws the output polyline on the device context and empties it.
void DrawSplinePoints(kvGenericDC* dc);

// The same curve as PostScript: a path of the spline's sections for a page
// of the given height (y grows upwards there), and the prolog that defines
// DrawSplineSection.
std::string SplinePostScript(kvList* points, float pageHeight);
extern const char* const kvSplinePostScriptProlog;
