// fuzzyutl.cpp: operations on fuzzy sets as piecewise-linear membership
// functions, flat beyond their first and last points: complement, segment
// intersection, possibility and the measures built on it, disjointness,
// clipping and raising, union, concatenation and densifying.
#include "fuzzyutl.h"

#include <algorithm>
#include <cmath>

#include "prntutil.h"
#include "router.h"

namespace {

constexpr double UnionTolerance = 1e-6;

double LargestMembership(const double *y, int32_t n)
{
    double largest = 0.0;
    for (int32_t i = 0; i < n; i++) largest = std::max(largest, y[i]);
    return largest;
}

bool AnyMembershipAboveZero(const double *y, int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        if (y[i] > 0.0) return true;
    }
    return false;
}

// One set's place in the sweep: its current segment runs from (sx, sy) to
// its next point, or, once its points are used up, flat to the sweep's end.
struct Track {
    const double *x;
    const double *y;
    int32_t n;
    int32_t next;
    double sx;
    double sy;

    bool UsedUp() const { return next >= n; }
    double EndX(double end) const { return UsedUp() ? end : x[next]; }
    double EndY() const { return UsedUp() ? y[n - 1] : y[next]; }
    // The membership at v on the current segment, exact at its two ends.
    double ValueAt(double v, double end) const
    {
        double ex = EndX(end);
        if (v == ex) return EndY();
        if ((v == sx) || (ex == sx)) return sy;
        return sy + (EndY() - sy) * (v - sx) / (ex - sx);
    }
};

// Cross products this close (relative to their size) are taken as equal.
constexpr double SideTolerance = 1e-12;

// Where (px, py) lies against the other track's current segment: -1 below,
// 0 on, 1 above, by comparing cross products (no division). A point that
// rounding alone puts off the segment counts as on it: the crossing that
// would otherwise follow at the very start of the next step is not found
// there (crossings count only strictly inside a step), and the point of
// the envelope would be lost.
int SideOfSegment(double px, double py, const Track &other, double end)
{
    double ex = other.EndX(end);
    double left = (py - other.sy) * (ex - other.sx);
    double right = (other.EndY() - other.sy) * (px - other.sx);
    if (std::fabs(left - right) <= SideTolerance * (std::fabs(left) + std::fabs(right))) return 0;
    if (left < right) return -1;
    return 1;
}

// Sweeps two sets of at least two points each from the smaller first x to
// the larger last x, visiting every point of the upper or lower envelope:
// the start, each crossing, each segment end with its side against the
// other set, ends that meet at one x, and the end. A set that starts later
// runs flat at its first membership until its first point. The visitor's
// Start, Crossing, CrossingInPlace, End and BothEnd return false to stop
// the sweep.
template <class Visitor>
void Sweep(const double *xA, const double *yA, int32_t nA, const double *xB, const double *yB,
           int32_t nB, Visitor &visitor)
{
    double start = std::min(xA[0], xB[0]);
    double end = std::max(xA[nA - 1], xB[nB - 1]);
    Track a = {xA, yA, nA, (xA[0] > start) ? 0 : 1, start, yA[0]};
    Track b = {xB, yB, nB, (xB[0] > start) ? 0 : 1, start, yB[0]};
    if (!visitor.Start(start, yA[0], yB[0])) return;

    while (!a.UsedUp() || !b.UsedUp()) {
        double ax = a.EndX(end), ay = a.EndY();
        double bx = b.EndX(end), by = b.EndY();
        double cx, cy;
        // A crossing strictly inside the step starts the next step. One at
        // the step's start is visited before its ends and one at its end
        // after them, as a meeting of the sets at that edge: mostly it is a
        // point of the step on the other set, seen there already, but
        // rounding can put there a crossing just beside a point that the
        // side test finds below the other set, and the meeting is then the
        // envelope's only point there. A crossing that rounding put off the
        // step is taken at the step's nearer edge.
        bool crossingAtEnd = false;
        double endX = 0.0, endA = 0.0, endB = 0.0;
        if (IntersectSegments(a.sx, a.sy, ax, ay, b.sx, b.sy, bx, by, &cx, &cy) == CROSSING) {
            double first = std::max(a.sx, b.sx), last = std::min(ax, bx);
            if ((cx > first) && (cx < last)) {
                if (!visitor.Crossing(cx, cy)) return;
                a.sx = b.sx = cx;
                a.sy = b.sy = cy;
                continue;
            }
            // Near-parallel segments give an inexact crossing, so the two
            // sets are valued at the step's edge itself.
            if (cx <= first) {
                if (!visitor.CrossingInPlace(first, a.ValueAt(first, end), b.ValueAt(first, end))) return;
            } else {
                crossingAtEnd = true;
                endX = last;
                endA = a.ValueAt(last, end);
                endB = b.ValueAt(last, end);
            }
        }
        if (ax < bx) {
            if (!visitor.End(ax, ay, SideOfSegment(ax, ay, b, end))) return;
            a.sx = ax;
            a.sy = ay;
            a.next++;
        } else if (bx < ax) {
            if (!visitor.End(bx, by, SideOfSegment(bx, by, a, end))) return;
            b.sx = bx;
            b.sy = by;
            b.next++;
        } else {
            if (!visitor.BothEnd(ax, ay, by)) return;
            a.sx = b.sx = ax;
            a.sy = ay;
            b.sy = by;
            if (!a.UsedUp()) a.next++;
            if (!b.UsedUp()) b.next++;
        }
        if (crossingAtEnd && !visitor.CrossingInPlace(endX, endA, endB)) return;
    }
    visitor.Finish(end, yA[nA - 1], yB[nB - 1]);
}

// The running maximum of min(A, B), stopping at 1.0.
struct PossibilityVisitor {
    double best = 0.0;

    bool Take(double y)
    {
        best = std::max(best, y);
        return best < 1.0;
    }
    bool Start(double, double ya, double yb)
    {
        best = std::min(ya, yb);
        return best < 1.0;
    }
    bool Crossing(double, double y) { return Take(y); }
    bool CrossingInPlace(double, double ya, double yb) { return Take(std::min(ya, yb)); }
    bool End(double, double y, int side) { return (side <= 0) ? Take(y) : true; }
    bool BothEnd(double, double ya, double yb) { return Take(std::min(ya, yb)); }
    void Finish(double, double ya, double yb) { Take(std::min(ya, yb)); }
};

// Makes room for one more point of a union; the internal-error guard of
// STORE_UNION_POINT then never fires for valid sets.
void EnsureUnionRoom(struct fuzzy_value *result)
{
    if (result->n >= result->maxn) GrowFuzzyValue(result, result->maxn * 2 + 2);
}

// The upper envelope max(A, B), stored point by point.
struct UnionVisitor {
    struct fuzzy_value *result;

    void Store(double x, double y)
    {
        EnsureUnionRoom(result);
        STORE_UNION_POINT(result, x, y);
    }
    bool Start(double x, double ya, double yb)
    {
        Store(x, std::max(ya, yb));
        return true;
    }
    bool Crossing(double x, double y)
    {
        Store(x, y);
        return true;
    }
    // Stored only where the envelope has no point yet.
    bool CrossingInPlace(double x, double ya, double yb)
    {
        if ((result->n == 0) || (x > result->x[result->n - 1])) Store(x, std::max(ya, yb));
        return true;
    }
    bool End(double x, double y, int side)
    {
        if (side >= 0) Store(x, y);
        return true;
    }
    bool BothEnd(double x, double ya, double yb)
    {
        Store(x, std::max(ya, yb));
        return true;
    }
    void Finish(double x, double ya, double yb)
    {
        double y = std::max(ya, yb);
        int32_t n = result->n;
        if ((y == result->y[n - 1]) || (x == result->x[n - 1])) return;
        EnsureUnionRoom(result);
        result->x[n] = x;
        result->y[n] = y;
        result->n = n + 1;
    }
};

// Stores one point of a cut: a point that repeats the flat start, extends a
// flat run, or has the last point's x takes the last point's slot.
void StoreCutPoint(struct fuzzy_value *result, double x, double y)
{
    int32_t j = result->n;
    if (((j == 1) && (y == result->y[0])) ||
        ((j > 2) && (y == result->y[j - 1]) && (y == result->y[j - 2])) ||
        ((j > 0) && (x == result->x[j - 1]))) {
        j--;
    }
    if (j >= result->maxn) GrowFuzzyValue(result, j + 1);
    result->x[j] = x;
    result->y[j] = y;
    result->n = j + 1;
}

} // namespace

void ComplementFuzzyValue(struct fuzzy_value *value)
{
    for (int32_t i = 0; i < value->n; i++) value->y[i] = 1.0 - value->y[i];
}

short IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                        double y4, double *x, double *y)
{
    double dx = x2 - x1, dy = y2 - y1;
    double ex = x4 - x3, ey = y4 - y3;
    double gx = x1 - x3, gy = y1 - y3;
    double den = dx * ey - dy * ex;
    double tNumerator = gy * ex - gx * ey;
    if (den == 0.0) return (tNumerator == 0.0) ? COLLINEAR : NO_CROSSING;
    double t = tNumerator / den;
    if ((t < 0.0) || (t > 1.0)) return NO_CROSSING;
    double s = (gy * dx - gx * dy) / den;
    if ((s < 0.0) || (s > 1.0)) return NO_CROSSING;
    *x = x1 + t * dx;
    if (y4 == y3) {
        *y = y3;
    } else if (y2 == y1) {
        *y = y1;
    } else {
        *y = y1 + t * dy;
    }
    return CROSSING;
}

short FuzzySetsDisjoint(const double *xA, const double *yA, const double *xB, const double *yB,
                        int32_t nA, int32_t nB)
{
    if ((yA[0] == 0.0) && (yB[nB - 1] == 0.0) && (xB[nB - 1] <= xA[0])) return 1;
    if ((yB[0] == 0.0) && (yA[nA - 1] == 0.0) && (xA[nA - 1] <= xB[0])) return 1;
    if (!AnyMembershipAboveZero(yA, nA)) return 1;
    if (!AnyMembershipAboveZero(yB, nB)) return 1;
    return 0;
}

double PossibilityOfPointLists(const double *xA, const double *yA, int32_t nA, const double *xB,
                               const double *yB, int32_t nB)
{
    if (FuzzySetsDisjoint(xA, yA, xB, yB, nA, nB)) return 0.0;
    if ((nA == 1) && (nB == 1)) return std::min(yA[0], yB[0]);
    if (nA == 1) return std::min(yA[0], LargestMembership(yB, nB));
    if (nB == 1) return std::min(yB[0], LargestMembership(yA, nA));
    PossibilityVisitor visitor;
    Sweep(xA, yA, nA, xB, yB, nB, visitor);
    return std::min(visitor.best, 1.0);
}

double FuzzyPossibility(const struct fuzzy_value *a, const struct fuzzy_value *b)
{
    return PossibilityOfPointLists(a->x, a->y, a->n, b->x, b->y, b->n);
}

double FuzzyNecessity(const struct fuzzy_value *a, const struct fuzzy_value *b)
{
    struct fuzzy_value *complement = DuplicateFuzzyValue(a);
    ComplementFuzzyValue(complement);
    double necessity = 1.0 - FuzzyPossibility(complement, b);
    ReleaseFuzzyValue(complement);
    return necessity;
}

double FuzzySimilarity(const struct fuzzy_value *a, const struct fuzzy_value *b)
{
    double necessity = FuzzyNecessity(a, b);
    double possibility = FuzzyPossibility(a, b);
    return (necessity > 0.5) ? possibility : (necessity + 0.5) * possibility;
}

struct fuzzy_value *CutFuzzyValue(const struct fuzzy_value *value, double level, int mode)
{
    if (((mode == CLIP_MODE) && (level == 1.0)) || ((mode == RAISE_MODE) && (level == 0.0))) {
        return DuplicateFuzzyValue(value);
    }
    const double *x = value->x, *y = value->y;
    const int32_t n = value->n;
    auto kept = [mode, level](double membership) {
        return (mode == CLIP_MODE) ? (membership <= level) : (membership >= level);
    };

    struct fuzzy_value *result = NewFuzzyValue(std::max((3 * n - 1) / 2, 1));
    if (kept(y[0])) StoreCutPoint(result, x[0], y[0]);
    for (int32_t i = 1; i < n; i++) {
        if (((y[i - 1] < level) && (level < y[i])) || ((y[i] < level) && (level < y[i - 1]))) {
            double crossing = x[i - 1] + (x[i] - x[i - 1]) * (level - y[i - 1]) / (y[i] - y[i - 1]);
            StoreCutPoint(result, crossing, level);
        }
        if (kept(y[i])) StoreCutPoint(result, x[i], y[i]);
    }
    int32_t j = result->n;
    if ((j > 2) && (result->y[j - 1] == result->y[j - 2])) result->n = j - 1;
    if (result->n == 0) {
        result->x[0] = x[0];
        result->y[0] = level;
        result->n = 1;
    }
    CompactSpareFuzzyValue(result);
    return result;
}

struct fuzzy_value *ClipFuzzyValue(const struct fuzzy_value *value, double level)
{
    return CutFuzzyValue(value, level, CLIP_MODE);
}

struct fuzzy_value *RaiseFuzzyValue(const struct fuzzy_value *value, double level)
{
    return CutFuzzyValue(value, level, RAISE_MODE);
}

void STORE_UNION_POINT(struct fuzzy_value *result, double x, double y)
{
    int32_t n = result->n;
    if (n >= result->maxn) {
        ReportInternalError("FUZZYUTL - STORE_UNION_POINT routine", 903);
        TerminateEngine(2);
        return;
    }
    if ((n > 0) && (x <= result->x[n - 1])) {
        if (x == result->x[n - 1]) {
            if (std::fabs(y - result->y[n - 1]) > UnionTolerance) {
                WriteToLogicalName(LN_WERROR,
                                   "[FUZZYUTL] Attempt to insert points with same x values in 'funion'\n");
                WriteToLogicalName(LN_WERROR, "           WARNING: Possible internal error\n");
            }
        } else if (result->x[n - 1] - x > UnionTolerance) {
            WriteToLogicalName(LN_WERROR,
                               "[FUZZYUTL] Attempt to insert point with smaller x value in 'funion'\n");
            WriteToLogicalName(LN_WERROR, "           WARNING: Possible internal error\n");
        }
        return;
    }
    StoreMergedPoint(result, x, std::clamp(y, 0.0, 1.0));
}

void StoreMergedPoint(struct fuzzy_value *result, double x, double y)
{
    int32_t n = result->n;
    if ((n == 1) && (y == result->y[0])) {
        result->x[0] = x;
        return;
    }
    if ((n > 2) && (y == result->y[n - 1]) && (y == result->y[n - 2])) {
        result->x[n - 1] = x;
        return;
    }
    result->x[n] = x;
    result->y[n] = y;
    result->n = n + 1;
}

void ConcatenateFuzzySets(const double *x1, const double *y1, int32_t n1, const double *x2,
                          const double *y2, int32_t n2, struct fuzzy_value *result)
{
    GrowFuzzyValue(result, n1 + n2);
    int32_t n = 0;
    for (int32_t i = 0; i < n1; i++, n++) {
        result->x[n] = x1[i];
        result->y[n] = y1[i];
    }
    int32_t first = ((x2[0] == x1[n1 - 1]) && (y2[0] == y1[n1 - 1])) ? 1 : 0;
    for (int32_t i = first; i < n2; i++, n++) {
        result->x[n] = x2[i];
        result->y[n] = y2[i];
    }
    result->n = n;
}

struct fuzzy_value *funion(const struct fuzzy_value *a, const struct fuzzy_value *b)
{
    if ((a->n == 1) && (b->n == 1)) return DuplicateFuzzyValue((b->y[0] > a->y[0]) ? b : a);
    if (a->n == 1) return RaiseFuzzyValue(b, a->y[0]);
    if (b->n == 1) return RaiseFuzzyValue(a, b->y[0]);

    struct fuzzy_value *result;
    if (FuzzySetsDisjoint(a->x, a->y, b->x, b->y, a->n, b->n)) {
        if (!AnyMembershipAboveZero(a->y, a->n)) {
            result = DuplicateFuzzyValue(b);
        } else if (!AnyMembershipAboveZero(b->y, b->n)) {
            result = DuplicateFuzzyValue(a);
        } else {
            result = NewFuzzyValue(a->n + b->n);
            if (a->x[a->n - 1] > b->x[0]) {
                ConcatenateFuzzySets(b->x, b->y, b->n, a->x, a->y, a->n, result);
            } else {
                ConcatenateFuzzySets(a->x, a->y, a->n, b->x, b->y, b->n, result);
            }
        }
        result->name = nullptr;
        return result;
    }

    result = NewFuzzyValue((3 * b->n - 1) / 2 + (3 * a->n - 1) / 2 + 1);
    UnionVisitor visitor = {result};
    Sweep(a->x, a->y, a->n, b->x, b->y, b->n, visitor);
    while ((result->n > 1) && (result->y[result->n - 1] == result->y[result->n - 2])) result->n--;
    CompactSpareFuzzyValue(result);
    return result;
}

void DensifyFuzzyValue(struct fuzzy_value *value)
{
    const int32_t n = value->n;
    const int32_t room = 10 * n - 9;
    double *x = AllocDoubles(room);
    double *y = AllocDoubles(room);
    int32_t written = 0;
    x[written] = value->x[0];
    y[written] = value->y[0];
    written++;
    for (int32_t i = 1; i < n; i++) {
        double rise = value->y[i] - value->y[i - 1];
        double dy = std::fabs(rise);
        int k = (int)std::ceil(dy / 0.1);
        if (k > 1) {
            double xStep = (value->x[i] - value->x[i - 1]) / k;
            double yStep = ((rise >= 0.0) ? dy : -dy) / k;
            double px = value->x[i - 1], py = value->y[i - 1];
            for (int step = 1; step < k; step++) {
                px += xStep;
                py += yStep;
                // Points too close to tell apart from their neighbours are
                // left out, so that x stays strictly increasing.
                if ((px <= x[written - 1]) || (px >= value->x[i])) continue;
                x[written] = px;
                y[written] = std::clamp(py, 0.0, 1.0);
                written++;
            }
        }
        x[written] = value->x[i];
        y[written] = value->y[i];
        written++;
    }
    FreeDoubles(value->x, value->maxn);
    FreeDoubles(value->y, value->maxn);
    value->x = x;
    value->y = y;
    value->n = written;
    value->maxn = room;
    CompactFuzzyValue(value);
}
