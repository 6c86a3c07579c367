// The software rasteriser over a clipped target.
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace w16 {

namespace {

constexpr double kPi = 3.14159265358979323846;

const uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

void plot(Target& t, int dx, int dy, uint32_t c, int rop) {
    // Widened first: a point far outside the surface must not wrap into it.
    int64_t sx = int64_t{dx} + t.ox, sy = int64_t{dy} + t.oy;
    if (sx < t.clip.left || sx >= t.clip.right || sy < t.clip.top || sy >= t.clip.bottom) return;
    if (!t.inside(static_cast<int>(sx), static_cast<int>(sy))) return;
    uint32_t& p = t.px[static_cast<size_t>(sy) * static_cast<size_t>(t.w) + static_cast<size_t>(sx)];
    p = applyRop2(rop, c, p) & 0xFFFFFF;
}

// Every dash pattern repeats within this many steps, so the step count is
// kept below it.
constexpr int kDashCycle = 360;

bool dashOn(int style, int step) {
    switch (style) {
        case PS_DASH: return step % 24 < 18;
        case PS_DOT: return step % 6 < 3;
        case PS_DASHDOT: { int s = step % 30; return s < 18 || (s >= 24 && s < 27); }
        case PS_DASHDOTDOT: { int s = step % 36; return s < 18 || (s >= 24 && s < 27) || (s >= 30 && s < 33); }
        default: return true;
    }
}

// The pen at (x, y): one pixel, or a disc of the pen's width. Each row of
// the disc is visited only where it lies inside the clip, so a pen far
// wider than the surface costs no more than the pixels it reaches there.
void stamp(Target& t, int x, int y, const PenSpec& pen, int rop) {
    if (pen.width <= 1) {
        plot(t, x, y, pen.colour, rop);
        return;
    }
    const int64_t r = pen.width / 2, rr = r * r + r;
    const int64_t top = std::max(-r, int64_t{t.clip.top} - t.oy - y);
    const int64_t bottom = std::min(r, int64_t{t.clip.bottom} - 1 - t.oy - y);
    const int64_t left = int64_t{t.clip.left} - t.ox - x, right = int64_t{t.clip.right} - 1 - t.ox - x;
    for (int64_t dy = top; dy <= bottom; ++dy) {
        // The half-width of this row: the largest w with w * w + dy * dy <= rr.
        int64_t w = static_cast<int64_t>(std::sqrt(static_cast<double>(rr - dy * dy)));
        while (w * w > rr - dy * dy) --w;
        while ((w + 1) * (w + 1) <= rr - dy * dy) ++w;
        for (int64_t dx = std::max(-w, left); dx <= std::min(w, right); ++dx)
            plot(t, static_cast<int>(x + dx), static_cast<int>(y + dy), pen.colour, rop);
    }
}

// Bresenham from a to b, the end point excluded, advancing the dash
// pattern by one a step. Only the steps whose pen can reach the clip are
// walked: the walk starts at the first of them, its position, error term
// and dash phase computed directly, and the pattern is advanced past the
// rest without walking them, so a line from far away costs only the part
// of it near the surface.
void line(Target& t, POINT a, POINT b, const PenSpec& pen, int rop, int* step) {
    const int64_t dx = std::abs(int64_t{b.x} - a.x), dy = std::abs(int64_t{b.y} - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    const int64_t steps = std::max(dx, dy);
    const int64_t reach = pen.width > 1 ? pen.width / 2 : 0;
    // The device rectangle the pen's centre must be in to reach the clip.
    const int64_t left = int64_t{t.clip.left} - t.ox - reach, right = int64_t{t.clip.right} - 1 - t.ox + reach;
    const int64_t top = int64_t{t.clip.top} - t.oy - reach, bottom = int64_t{t.clip.bottom} - 1 - t.oy + reach;
    // The steps [first, last) whose position on the axis that advances at
    // every step lies within that rectangle.
    int64_t first = 0, last = 0;
    if (std::max(a.x, b.x) >= left && std::min(a.x, b.x) <= right && std::max(a.y, b.y) >= top &&
        std::min(a.y, b.y) <= bottom) {
        const bool shallow = dx >= dy;
        const int64_t from = shallow ? a.x : a.y, lo = shallow ? left : top, hi = shallow ? right : bottom;
        const int dir = shallow ? sx : sy;
        first = std::max<int64_t>(0, dir > 0 ? lo - from : from - hi);
        last = std::min(steps, (dir > 0 ? hi - from : from - lo) + 1);
    }
    if (first >= last) {
        *step = static_cast<int>((*step + steps) % kDashCycle);
        return;
    }
    // After k steps along the major axis the minor axis has moved
    // floor((2 * minor * k + major) / (2 * major)) times, and the error term
    // is dx * (1 + y moves) - dy * (1 + x moves). Both are worked out from
    // the quotient and remainder of minor * k / major, which fit 64 bits.
    const int64_t major = std::max(dx, dy), minor = std::min(dx, dy);
    const uint64_t product = static_cast<uint64_t>(minor) * static_cast<uint64_t>(first);
    const int64_t quotient = static_cast<int64_t>(product / static_cast<uint64_t>(major));
    const int64_t rem = static_cast<int64_t>(product % static_cast<uint64_t>(major));
    const int64_t carry = 2 * rem >= major ? 1 : 0;
    const int64_t moves = quotient + carry;
    int64_t x, y, err;
    if (dx >= dy) {
        x = a.x + sx * first;
        y = a.y + sy * moves;
        err = dx - dy + carry * dx - rem;
    } else {
        x = a.x + sx * moves;
        y = a.y + sy * first;
        err = dx - dy + rem - carry * dy;
    }
    *step = static_cast<int>((*step + first) % kDashCycle);
    for (int64_t k = first; k < last; ++k) {
        if (dashOn(pen.style, *step)) stamp(t, static_cast<int>(x), static_cast<int>(y), pen, rop);
        *step = (*step + 1) % kDashCycle;
        int64_t e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    *step = static_cast<int>((*step + (steps - last)) % kDashCycle);
}

}  // namespace

uint32_t BrushSpec::colourAt(int x, int y, bool* paint) const {
    *paint = true;
    if (style == BS_HATCHED) {
        int h = std::clamp(hatch, 0, 5);
        bool on = (kHatch[h][y & 7] >> (7 - (x & 7))) & 1;
        if (on) return colour;
        *paint = opaqueBk;
        return bk;
    }
    if (style == BS_PATTERN && pattern && pw > 0 && ph > 0) {
        int px = ((x % pw) + pw) % pw, py = ((y % ph) + ph) % ph;
        return (*pattern)[static_cast<size_t>(py * pw + px)];
    }
    return colour;
}

uint32_t applyRop2(int rop, uint32_t p, uint32_t d) {
    switch (rop) {
        case R2_BLACK: return 0;
        case R2_NOTMERGEPEN: return ~(d | p);
        case R2_MASKNOTPEN: return d & ~p;
        case R2_NOTCOPYPEN: return ~p;
        case R2_MASKPENNOT: return p & ~d;
        case R2_NOT: return ~d;
        case R2_XORPEN: return d ^ p;
        case R2_NOTMASKPEN: return ~(d & p);
        case R2_MASKPEN: return d & p;
        case R2_NOTXORPEN: return ~(d ^ p);
        case R2_NOP: return d;
        case R2_MERGENOTPEN: return d | ~p;
        case R2_MERGEPENNOT: return p | ~d;
        case R2_MERGEPEN: return d | p;
        case R2_WHITE: return 0xFFFFFF;
        default: return p;
    }
}

void rasterPixel(Target& t, int x, int y, uint32_t c, int rop) {
    if (t.ok) plot(t, x, y, c, rop);
}

void rasterLine(Target& t, POINT a, POINT b, const PenSpec& pen, int rop) {
    if (!t.ok || pen.null) return;
    int step = 0;
    line(t, a, b, pen, rop, &step);
}

void rasterPolyline(Target& t, const std::vector<POINT>& pts, bool closed, const PenSpec& pen,
                    int rop) {
    if (!t.ok || pen.null || pts.empty()) return;
    int step = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) line(t, pts[i], pts[i + 1], pen, rop, &step);
    if (closed && pts.size() > 1) line(t, pts.back(), pts.front(), pen, rop, &step);
}

void rasterFillPolygon(Target& t, const std::vector<POINT>& pts, const BrushSpec& brush, int rop,
                       int fillMode) {
    if (!t.ok || brush.null || pts.size() < 3) return;
    int ymin = pts[0].y, ymax = pts[0].y;
    for (const POINT& p : pts) ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    ymin = std::max(ymin, t.clip.top - t.oy);
    ymax = std::min(ymax, t.clip.bottom - t.oy);
    const double left = t.clip.left - t.ox - 1.0, right = t.clip.right - t.ox;
    std::vector<std::pair<double, int>> xs;
    for (int y = ymin; y < ymax; ++y) {
        double sy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            POINT a = pts[i], b = pts[(i + 1) % pts.size()];
            if (a.y == b.y) continue;
            int dir = a.y < b.y ? 1 : -1;
            if (a.y > b.y) std::swap(a, b);
            if (sy < a.y || sy >= b.y) continue;
            double x = a.x + (sy - a.y) * (double{1} * b.x - a.x) / (double{1} * b.y - a.y);
            xs.push_back({x, dir});
        }
        std::sort(xs.begin(), xs.end());
        int wind = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            wind += xs[i].second;
            bool in = fillMode == WINDING ? wind != 0 : (i % 2) == 0;
            if (!in) continue;
            // Only the part of the span inside the clip is visited, so an
            // edge far past the surface costs no more than the surface.
            int x0 = static_cast<int>(std::ceil(std::clamp(xs[i].first - 0.5, left, right)));
            int x1 = static_cast<int>(std::ceil(std::clamp(xs[i + 1].first - 0.5, left, right)));
            for (int x = x0; x < x1; ++x) {
                bool paint;
                uint32_t c = brush.colourAt(x, y, &paint);
                if (paint) plot(t, x, y, c, rop);
            }
        }
    }
}

void rasterFillRect(Target& t, RECT r, const BrushSpec& brush, int rop) {
    if (!t.ok || brush.null) return;
    if (brush.style != BS_HATCHED && brush.style != BS_PATTERN && rop == R2_COPYPEN) {
        // A solid copy: whole rows at a time. The origin is added in 64 bits
        // and the sides are brought within the clip, so that a side near the
        // end of the integer range does not wrap.
        auto within = [](int64_t v, int64_t lo, int64_t hi) { return static_cast<int>(std::min(std::max(v, lo), hi)); };
        const int x0 = within(int64_t{r.left} + t.ox, t.clip.left, t.clip.right);
        const int x1 = within(int64_t{r.right} + t.ox, x0, std::max(x0, t.clip.right));
        const int y0 = within(int64_t{r.top} + t.oy, t.clip.top, t.clip.bottom);
        const int y1 = within(int64_t{r.bottom} + t.oy, y0, std::max(y0, t.clip.bottom));
        uint32_t c = brush.colour & 0xFFFFFF;
        for (int y = y0; y < y1; ++y) {
            uint32_t* row = t.px + static_cast<size_t>(y) * static_cast<size_t>(t.w);
            if (t.excl.empty()) {
                std::fill(row + x0, row + std::max(x0, x1), c);
                continue;
            }
            for (int x = x0; x < x1; ++x)
                if (t.inside(x, y)) row[x] = c;
        }
        return;
    }
    int l = std::max(r.left, t.clip.left - t.ox), rr = std::min(r.right, t.clip.right - t.ox);
    int top = std::max(r.top, t.clip.top - t.oy), b = std::min(r.bottom, t.clip.bottom - t.oy);
    for (int y = top; y < b; ++y)
        for (int x = l; x < rr; ++x) {
            bool paint;
            uint32_t c = brush.colourAt(x, y, &paint);
            if (paint) plot(t, x, y, c, rop);
        }
}

void rasterFlood(Target& t, int x, int y, uint32_t colour, bool surface, const BrushSpec& brush) {
    if (!t.ok || brush.null) return;
    auto at = [&](int dx, int dy) -> uint32_t* {
        int sx = dx + t.ox, sy = dy + t.oy;
        if (!t.inside(sx, sy)) return nullptr;
        return &t.px[static_cast<size_t>(sy) * static_cast<size_t>(t.w) + static_cast<size_t>(sx)];
    };
    uint32_t* start = at(x, y);
    if (!start) return;
    colour &= 0xFFFFFF;
    auto fillable = [&](uint32_t v) { return surface ? v == colour : v != colour; };
    if (!fillable(*start)) return;
    std::vector<uint8_t> seen(static_cast<size_t>(t.w) * static_cast<size_t>(t.h), 0);
    std::vector<POINT> stack{POINT{x, y}};
    while (!stack.empty()) {
        POINT p = stack.back();
        stack.pop_back();
        uint32_t* q = at(p.x, p.y);
        if (!q) continue;
        size_t idx = static_cast<size_t>(p.y + t.oy) * static_cast<size_t>(t.w) +
                     static_cast<size_t>(p.x + t.ox);
        if (seen[idx] || !fillable(*q)) continue;
        seen[idx] = 1;
        bool paint;
        uint32_t c = brush.colourAt(p.x, p.y, &paint);
        if (paint) *q = c & 0xFFFFFF;
        stack.push_back(POINT{p.x + 1, p.y});
        stack.push_back(POINT{p.x - 1, p.y});
        stack.push_back(POINT{p.x, p.y + 1});
        stack.push_back(POINT{p.x, p.y - 1});
    }
}

void rasterBlit(Target& dst, RECT d, Target* src, POINT s, uint32_t rop, const BrushSpec& pattern) {
    if (!dst.ok) return;
    int code = static_cast<int>((rop >> 16) & 0xFF);
    // Only the part of the rectangle inside the clip is visited, so a far
    // larger rectangle costs no more than the surface.
    int left = std::max(d.left, dst.clip.left - dst.ox), right = std::min(d.right, dst.clip.right - dst.ox);
    int top = std::max(d.top, dst.clip.top - dst.oy), bottom = std::min(d.bottom, dst.clip.bottom - dst.oy);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            int sx = x + dst.ox, sy = y + dst.oy;
            if (!dst.inside(sx, sy)) continue;
            uint32_t& D = dst.px[static_cast<size_t>(sy) * static_cast<size_t>(dst.w) + static_cast<size_t>(sx)];
            uint32_t S = 0;
            if (src && src->ok) {
                int64_t ssx = int64_t{s.x} + (int64_t{x} - d.left) + src->ox;
                int64_t ssy = int64_t{s.y} + (int64_t{y} - d.top) + src->oy;
                if (ssx >= 0 && ssy >= 0 && ssx < src->w && ssy < src->h)
                    S = src->px[static_cast<size_t>(ssy) * static_cast<size_t>(src->w) + static_cast<size_t>(ssx)];
            }
            bool paint;
            uint32_t P = pattern.colourAt(x, y, &paint);
            // Each bit of the result is the ternary function of the pattern,
            // source and destination bits: bit (P<<2 | S<<1 | D) of the code.
            uint32_t out = 0;
            for (int bit = 0; bit < 24; ++bit) {
                int idx = (((P >> bit) & 1) << 2) | (((S >> bit) & 1) << 1) | ((D >> bit) & 1);
                out |= static_cast<uint32_t>((code >> idx) & 1) << bit;
            }
            D = out;
        }
}

namespace {

// The number of points of an ellipse's or arc's outline: the count wanted
// (about one a pixel), at least `least` and at most 65536, so a huge
// ellipse stays a bounded outline; its chords stay within a pixel of the
// curve up to radii of some 10^8 pixels.
int curvePoints(double wanted, int least) {
    return static_cast<int>(std::clamp(wanted, static_cast<double>(least), 65536.0));
}

// The centre and radii of the ellipse in a box, worked out in floating
// point so that a box wider than the integer range does not wrap.
struct EllipseGeometry {
    double cx, cy, rx, ry;
    explicit EllipseGeometry(RECT box)
        : cx((double{1} * box.left + box.right - 1) / 2.0), cy((double{1} * box.top + box.bottom - 1) / 2.0),
          rx((double{1} * box.right - box.left - 1) / 2.0), ry((double{1} * box.bottom - box.top - 1) / 2.0) {}
};

}  // namespace

std::vector<POINT> ellipsePoints(RECT box) {
    auto [cx, cy, rx, ry] = EllipseGeometry(box);
    int n = curvePoints((std::fabs(rx) + std::fabs(ry)) * 2, 16);
    std::vector<POINT> pts;
    for (int i = 0; i < n; ++i) {
        double a = 2 * kPi * i / n;
        POINT p{static_cast<int>(std::lround(cx + rx * std::cos(a))),
                static_cast<int>(std::lround(cy - ry * std::sin(a)))};
        if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
    }
    return pts;
}

std::vector<POINT> arcPoints(RECT box, POINT start, POINT end) {
    auto [cx, cy, rx, ry] = EllipseGeometry(box);
    double a0 = std::atan2(-(start.y - cy), start.x - cx);
    double a1 = std::atan2(-(end.y - cy), end.x - cx);
    if (a1 <= a0) a1 += 2 * kPi;
    int n = curvePoints((std::fabs(rx) + std::fabs(ry)) * (a1 - a0), 8);
    std::vector<POINT> pts;
    for (int i = 0; i <= n; ++i) {
        double a = a0 + (a1 - a0) * i / n;
        POINT p{static_cast<int>(std::lround(cx + rx * std::cos(a))),
                static_cast<int>(std::lround(cy - ry * std::sin(a)))};
        if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
    }
    return pts;
}

}  // namespace w16
