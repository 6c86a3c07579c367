// Text rasterisation with the machine's DejaVu fonts through FreeType. Each
// character is drawn in a cell as wide as the metrics model's average width,
// so that drawn text covers exactly the extent the model reports. Without
// FreeType (or without the fonts) each character is drawn as a small box.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <unordered_map>

#include "raster.h"

#ifdef W16_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace w16 {

namespace {

// Draws a string into a pixel target, one fixed-width cell per character. rasterText fills the
// background if asked, gets a face from faceFor and an alpha bitmap per character from glyphFor,
// and passes each pixel to blend; without a face drawBox stands in for the glyph. blend moves
// device coordinates by the target's origin and drops pixels that are not inside it, so its
// callers need no clip test of their own. Faces and finished glyphs stay in one FontCache for the
// life of the process.
void blend(Target& t, int dx, int dy, uint32_t c, int alpha) {
    int sx = dx + t.ox, sy = dy + t.oy;
    if (alpha <= 0 || !t.inside(sx, sy)) return;
    uint32_t& p = t.px[static_cast<size_t>(sy) * static_cast<size_t>(t.w) + static_cast<size_t>(sx)];
    if (alpha >= 255) {
        p = c & 0xFFFFFF;
        return;
    }
    uint32_t out = 0;
    // Each 8-bit channel is mixed by itself: 200 under a text value of 100 at alpha 51 gives (200
    // * 204 + 100 * 51) / 255 = 180.
    for (int s = 0; s < 24; s += 8) {
        int a = (p >> s) & 0xFF, b = (c >> s) & 0xFF;
        out |= static_cast<uint32_t>((a * (255 - alpha) + b * alpha) / 255) << s;
    }
    p = out;
}

// The box leaves a quarter of the height free above and below and a column at each side: a cell of
// 8 by 16 gets columns 1 to 6 and rows 4 to 11.
void drawBox(Target& t, int x, int y, int cell, int height, uint32_t c) {
    int top = y + height / 4, bottom = y + height - height / 4 - 1;
    for (int yy = top; yy <= bottom; ++yy) {
        blend(t, x + 1, yy, c, 255);
        blend(t, x + cell - 2, yy, c, 255);
    }
    for (int xx = x + 1; xx <= x + cell - 2; ++xx) {
        blend(t, xx, top, c, 255);
        blend(t, xx, bottom, c, 255);
    }
}

#ifdef W16_HAVE_FREETYPE

// left and top place the bitmap relative to the pen position and the baseline, with top counted
// upwards; alpha holds w * h coverage values row by row.
struct Glyph {
    int w = 0, h = 0, left = 0, top = 0;
    std::vector<uint8_t> alpha;
};

struct FontCache {
    FT_Library lib = nullptr;
    std::map<std::string, FT_Face> faces;
    std::map<std::string, int> faceIds;
    std::unordered_map<uint64_t, Glyph> glyphs;
    bool failed = false;
    // The faces belong to the library, so they are released before it. A null entry marks a file
    // that was looked for and not found.
    ~FontCache() {
        for (auto& f : faces)
            if (f.second) FT_Done_Face(f.second);
        if (lib) FT_Done_FreeType(lib);
    }
};

FontCache& cache() {
    static FontCache c;
    return c;
}

std::string fileFor(const LOGFONT& lf) {
    const char* face = lf.lfFaceName;
    int family = lf.lfPitchAndFamily & 0xF0;
    std::string base = "DejaVuSans";
    // Pitch is in the low two bits and family in the high four. A fixed pitch outranks serifs when
    // both match, since mono is tested first below.
    bool mono = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN ||
                strcasestr(face, "courier") || strcasestr(face, "fixed") ||
                strcasestr(face, "terminal") || strcasestr(face, "mono");
    bool serif = family == FF_ROMAN || strcasestr(face, "times") || strcasestr(face, "roman") ||
                 strcasestr(face, "serif");
    if (mono) base = "DejaVuSansMono";
    else if (serif) base = "DejaVuSerif";
    bool bold = lf.lfWeight >= 600;
    bool italic = lf.lfItalic != 0;
    std::string suffix;
    // The serif files say Italic where the others say Oblique: Times at weight 700 in italics
    // gives DejaVuSerif-BoldItalic.ttf.
    if (bold && italic) suffix = base == "DejaVuSerif" ? "-BoldItalic" : "-BoldOblique";
    else if (bold) suffix = "-Bold";
    else if (italic) suffix = base == "DejaVuSerif" ? "-Italic" : "-Oblique";
    return base + suffix + ".ttf";
}

FT_Face faceFor(const LOGFONT& lf) {
    FontCache& c = cache();
    if (c.failed) return nullptr;
    if (!c.lib && FT_Init_FreeType(&c.lib) != 0) {
        c.failed = true;
        return nullptr;
    }
    std::string file = fileFor(lf);
    auto it = c.faces.find(file);
    if (it != c.faces.end()) return it->second;
    static const char* dirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                                 "/usr/share/fonts/TTF/"};
    FT_Face face = nullptr;
    for (const char* d : dirs) {
        // Each folder is tried for the wanted file and then for the plain sans one before the next
        // folder is looked at.
        if (FT_New_Face(c.lib, (std::string(d) + file).c_str(), 0, &face) == 0) break;
        face = nullptr;
        if (FT_New_Face(c.lib, (std::string(d) + "DejaVuSans.ttf").c_str(), 0, &face) == 0) break;
        face = nullptr;
    }
    // A failed search is stored too, as null, so that later text goes straight to the boxes
    // without trying the files again.
    c.faces[file] = face;
    return face;
}

const Glyph* glyphFor(FT_Face face, int faceId, int height, int cell, unsigned ch) {
    FontCache& c = cache();
    // Four 16-bit fields: face id 1, height 16, cell 8 and 'A' make 0x0001001000080041. All that
    // shapes the bitmap has to be in the key, or one size would be drawn with another's glyphs.
    uint64_t key = (static_cast<uint64_t>(faceId) << 48) | (static_cast<uint64_t>(height & 0xFFFF) << 32) |
                   (static_cast<uint64_t>(cell & 0xFFFF) << 16) | (ch & 0xFFFF);
    auto it = c.glyphs.find(key);
    if (it != c.glyphs.end()) return &it->second;
    Glyph g;
    // An em of 0.85 cell heights puts ascender and descender inside the cell.
    // No surface is more than 8192 pixels high, nor any glyph drawn on one.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::clamp<long long>(height * 85LL / 100, 1, 8192)));
    FT_UInt idx = FT_Get_Char_Index(face, ch);
    FT_Matrix m{0x10000, 0, 0, 0x10000};
    // This first load only measures. Advances are in 64ths of a pixel and the matrix in 65536ths:
    // an advance of 10 in a cell of 8 sets xx to 52428, about 0.8. Narrower glyphs keep their
    // width.
    if (FT_Load_Glyph(face, idx, FT_LOAD_DEFAULT) == 0) {
        long adv = face->glyph->advance.x >> 6;
        if (adv > cell && adv > 0) m.xx = static_cast<FT_Fixed>(0x10000L * cell / adv);
    }
    FT_Set_Transform(face, &m, nullptr);
    if (FT_Load_Glyph(face, idx, FT_LOAD_RENDER) == 0) {
        FT_Bitmap& b = face->glyph->bitmap;
        g.w = static_cast<int>(b.width);
        g.h = static_cast<int>(b.rows);
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        long adv = face->glyph->advance.x >> 6;
        // Centres a narrow glyph: an advance of 6 in a cell of 8 moves it right by 1.
        g.left += static_cast<int>((cell - std::min<long>(adv, cell)) / 2);
        g.alpha.resize(static_cast<size_t>(g.w * g.h));
        for (int y = 0; y < g.h; ++y)
            std::memcpy(&g.alpha[static_cast<size_t>(y * g.w)], b.buffer + y * b.pitch,
                        static_cast<size_t>(g.w));
    }
    // The face is shared, so the squeeze is undone here; otherwise the next glyph would be
    // measured with it in force.
    FT_Set_Transform(face, nullptr, nullptr);
    return &(c.glyphs[key] = std::move(g));
}

#endif

}  // namespace

void rasterText(Target& t, int x, int y, const std::string& text, const TextStyle& style) {
    if (!t.ok) return;
    int n = static_cast<int>(text.size());
    if (style.opaque) {
        BrushSpec bk;
        bk.colour = style.bk;
        // Computed in 64 bits and held at INT_MAX, so that a very long string cannot wrap the
        // right edge round to a negative number.
        int right = static_cast<int>(std::min<long long>(INT_MAX, x + n * 1LL * style.cell));
        int bottom = static_cast<int>(std::min<long long>(INT_MAX, y + 1LL * style.height));
        rasterFillRect(t, RECT{x, y, right, bottom}, bk, R2_COPYPEN);
    }
    int ascent = style.height - style.height / 4;
#ifdef W16_HAVE_FREETYPE
    FT_Face face = faceFor(style.lf);
    int faceId = 0;
    if (face) {
        FontCache& c = cache();
        // emplace keeps the id of a file already known; a new one gets the map's current size, so
        // ids run 0, 1, 2 and stay fixed.
        auto [it, added] = c.faceIds.emplace(fileFor(style.lf), static_cast<int>(c.faceIds.size()));
        (void)added;
        faceId = it->second;
    }
#endif
    // Only the characters that can reach the clip are drawn, so that text
    // running far past the surface costs what it shows; a glyph may overhang
    // its cell, hence a margin of cells on each side.
    long long cell = std::max(style.cell, 1);
    bool rowsShown = y + 2LL * style.height > t.clip.top - t.oy && y - 1LL * style.height < t.clip.bottom - t.oy;
    int first = static_cast<int>(std::clamp<long long>((t.clip.left - t.ox - 1LL * x) / cell - 3, 0, n));
    int last = rowsShown ? static_cast<int>(std::clamp<long long>((t.clip.right - t.ox - 1LL * x) / cell + 3, 0, n)) : 0;
    for (int i = first; i < last; ++i) {
        // Through unsigned char, bytes from 0x80 up become codes 128 to 255 instead of huge
        // values.
        unsigned ch = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        int cx = static_cast<int>(x + i * cell);
        if (ch == ' ') continue;
#ifdef W16_HAVE_FREETYPE
        if (face) {
            const Glyph* g = glyphFor(face, faceId, style.height, style.cell, ch);
            for (int gy = 0; gy < g->h; ++gy)
                for (int gx = 0; gx < g->w; ++gx)
                    blend(t, cx + g->left + gx, y + ascent - g->top + gy, style.colour,
                          g->alpha[static_cast<size_t>(gy * g->w + gx)]);
            continue;
        }
#endif
        drawBox(t, cx, y, style.cell, style.height, style.colour);
    }
    // The lines too are walked across the clip only, and only when the rows
    // can reach it.
    long long lineFrom = std::max<long long>(0, t.clip.left - t.ox - 1LL * x);
    long long lineTo = rowsShown ? std::min<long long>(n * 1LL * style.cell, t.clip.right - t.ox - 1LL * x) : 0;
    // Runs over the whole extent, spaces included. With a height of 16 the ascent is 12, so the
    // underline is on row 13 and the strikeout on row 7.
    for (long long i = lineFrom; i < lineTo; ++i) {
        int lx = static_cast<int>(x + i);
        if (style.lf.lfUnderline) blend(t, lx, y + ascent + 1, style.colour, 255);
        if (style.lf.lfStrikeOut) blend(t, lx, y + ascent / 2 + 1, style.colour, 255);
    }
}

}  // namespace w16
