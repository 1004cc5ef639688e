#include "platform/FontOutlines.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/FontCodePage.h"
#include "platform/FontFaceResolver.h"
#include "platform/GlEntryPoints.h"
#include "platform/OutlineFlattener.h"
#include "platform/OutlineTessellator.h"
#include FT_BBOX_H

namespace platform {

namespace {

// A FreeType library of the caller's own: fonts load on worker threads too, and a library
// must not be used by two threads at once.
class FreeType {
 public:
  FreeType() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FreeType() {
    if (library_) FT_Done_FreeType(library_);
  }
  FreeType(const FreeType&) = delete;
  FreeType& operator=(const FreeType&) = delete;
  FT_Library get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

void warnSubstitutedOnce(const char* name, const std::string& used) {
  static std::mutex mutex;
  static std::set<std::string> warned;
  std::lock_guard<std::mutex> lock(mutex);
  if (warned.insert(name).second) {
    std::fprintf(stderr, "sillow: font face '%s' not found; using '%s'\n", name, used.c_str());
  }
}

// The glyph for byte c: through the Unicode map of the code page, or for symbol fonts
// through their own byte map (symbol code points live at 0xF000 + c).
FT_UInt glyphIndex(FT_Face face, unsigned char c) {
  if (face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL) {
    // Byte 0x41 is looked up at 0xF041 first and at 0x41 only if that gives index 0, the missing
    // glyph.
    FT_UInt index = FT_Get_Char_Index(face, 0xF000u + c);
    return index ? index : FT_Get_Char_Index(face, c);
  }
  return FT_Get_Char_Index(face, windows1252ToUnicode(c));
}

void selectCharmap(FT_Face face) {
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) return;
  FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
}

GlyphShape glyphShape(FT_Face face, unsigned char c, const ResolvedFace& resolved) {
  GlyphShape shape;
  // Unscaled loading keeps coordinates in font units, so multiplying by em gives em units: 500
  // units in a 1000-unit face become 0.5. A glyph that fails to load stays blank with no advance.
  if (FT_Load_Glyph(face, glyphIndex(face, c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    return shape;
  }
  const float em = 1.0f / static_cast<float>(face->units_per_EM);
  FT_Outline& outline = face->glyph->outline;
  FT_Pos advance = face->glyph->metrics.horiAdvance;
  if (resolved.embolden) {
    // A 2048-unit face gets a strength of 85 units; the advance grows by the same amount so that
    // the thicker glyphs do not crowd each other.
    FT_Pos strength = face->units_per_EM / 24;
    FT_Outline_EmboldenXY(&outline, strength, strength);
    advance += strength;
  }
  if (resolved.shear != 0.0) {
    // FreeType matrices are 16.16 fixed point, so a shear of 0.2 becomes 13107. Only x moves, in
    // proportion to height, and the advance stays as it was.
    FT_Matrix shear{0x10000, static_cast<FT_Fixed>(std::lround(resolved.shear * 0x10000)), 0, 0x10000};
    FT_Outline_Transform(&outline, &shear);
  }

  // Set before the empty check so that a space, which has no contours, still moves the origin.
  shape.metrics.cellIncX = static_cast<float>(advance) * em;
  shape.contours = flattenOutline(outline, em);
  if (shape.contours.empty()) return shape;

  // Keep the filled area on the left of every contour, whatever the font's convention.
  if (FT_Outline_Get_Orientation(&outline) == FT_ORIENTATION_TRUETYPE) {
    // TrueType outer contours run clockwise with the fill on their right; compileGlyph relies on
    // the reversed direction for its outward normals.
    for (Contour& contour : shape.contours) std::reverse(contour.begin(), contour.end());
  }
  FillRule rule = (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) ? FillRule::EvenOdd : FillRule::NonZero;
  shape.triangles = tessellateContours(shape.contours, rule);

  FT_BBox box;
  // This measures the curves themselves, not their control points, and runs after bold and slant
  // so that the box covers the altered shape.
  FT_Outline_Get_BBox(&outline, &box);
  shape.metrics.blackBoxX = static_cast<float>(box.xMax - box.xMin) * em;
  shape.metrics.blackBoxY = static_cast<float>(box.yMax - box.yMin) * em;
  shape.metrics.glyphOriginX = static_cast<float>(box.xMin) * em;
  shape.metrics.glyphOriginY = static_cast<float>(box.yMax) * em;
  return shape;
}

// One glyph's display list, its arithmetic (the walls' normals) done by the caller.
struct GlyphList {
  unsigned list;
  const GlyphShape* shape;
  float back;                         // z of the back face, -extrusion
  const std::vector<Point2>* normals;  // the walls' outward normals, one per contour edge; none when flat
};

// Runs inside callGl, so already rounding to nearest: the GL functions are called directly
// (a parenthesised name is not the wrapping macro), one rounding switch for the whole list.
void sendGlyphList(const GlyphList* g) {
  const GlyphShape& shape = *g->shape;
  const float back = g->back;
  (::glNewList)(g->list, GL_COMPILE);
  (::glBegin)(GL_TRIANGLES);
  (::glNormal3f)(0.0f, 0.0f, 1.0f);
  for (const Point2& p : shape.triangles) (::glVertex3f)(p.x, p.y, 0.0f);
  (::glEnd)();
  if (!g->normals->empty()) {
    // Each wall is a pair of triangles: Mesa's feedback mode crashes on quads in lists.
    (::glBegin)(GL_TRIANGLES);
    const Point2* normal = g->normals->data();
    for (const Contour& contour : shape.contours) {
      for (size_t i = 0, n = contour.size(); i < n; ++i, ++normal) {
        const Point2& a = contour[i];
        const Point2& b = contour[(i + 1) % n];
        (::glNormal3f)(normal->x, normal->y, 0.0f);
        (::glVertex3f)(a.x, a.y, 0.0f);
        (::glVertex3f)(a.x, a.y, back);
        (::glVertex3f)(b.x, b.y, back);
        (::glVertex3f)(a.x, a.y, 0.0f);
        (::glVertex3f)(b.x, b.y, back);
        (::glVertex3f)(b.x, b.y, 0.0f);
      }
    }
    (::glEnd)();
    (::glBegin)(GL_TRIANGLES);
    (::glNormal3f)(0.0f, 0.0f, -1.0f);
    for (size_t i = 0; i + 2 < shape.triangles.size(); i += 3) {
      (::glVertex3f)(shape.triangles[i].x, shape.triangles[i].y, back);
      (::glVertex3f)(shape.triangles[i + 2].x, shape.triangles[i + 2].y, back);
      (::glVertex3f)(shape.triangles[i + 1].x, shape.triangles[i + 1].y, back);
    }
    (::glEnd)();
  }
  (::glTranslatef)(shape.metrics.cellIncX, shape.metrics.cellIncY, 0.0f);
  (::glEndList)();
}

OutlineFont loadOrEmpty(const std::string& faceName, int weight, bool italic) {
  OutlineFont font;
  if (!loadOutlineFont(faceName.c_str(), weight, italic, &font)) font.glyphs.resize(256);
  return font;
}

// The fonts loaded or being loaded, by face, weight, italic flag and rounding mode.
class FontShapes {
 public:
  static FontShapes& instance() {
    static FontShapes shapes;
    return shapes;
  }

  // The font's shapes, loading them on a worker thread or (deferred) on the first thread
  // that waits for them.
  std::shared_future<OutlineFont> find(const char* faceName, int weight, bool italic, bool onWorker) {
    const int rounding = std::fegetround();
    Key key{faceName ? faceName : "", weight, italic, rounding};
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    auto load = [name = std::get<0>(key), weight, italic, rounding] {
      std::fesetround(rounding);  // on whichever thread loads it
      return loadOrEmpty(name, weight, italic);
    };
    std::shared_future<OutlineFont> font =
        std::async(onWorker ? std::launch::async : std::launch::deferred, load).share();
    fonts_.emplace(key, font);
    return font;
  }

 private:
  using Key = std::tuple<std::string, int, bool, int>;
  std::mutex mutex_;
  std::map<Key, std::shared_future<OutlineFont>> fonts_;
};

}  // namespace

bool loadOutlineFont(const char* faceName, int weight, bool italic, OutlineFont* font) {
  *font = OutlineFont();
  ResolvedFace resolved;
  FreeType freetype;
  FT_Face face = nullptr;
  if (!freetype.get() || !resolveFontFace(faceName, weight, italic, &resolved) ||
      FT_New_Face(freetype.get(), resolved.path.c_str(), resolved.index, &face) != 0) {
    std::fprintf(stderr, "sillow: no outline font available for face '%s'\n", faceName ? faceName : "");
    return false;
  }
  if (resolved.substituted) warnSubstitutedOnce(faceName, resolved.family);
  font->family = resolved.family;
  font->faceFound = !resolved.substituted;
  selectCharmap(face);
  font->glyphs.reserve(256);
  for (int c = 0; c < 256; ++c) font->glyphs.push_back(glyphShape(face, static_cast<unsigned char>(c), resolved));
  FT_Done_Face(face);
  return true;
}

const OutlineFont& outlineFont(const char* faceName, int weight, bool italic) {
  // The map keeps the future, and so the shapes, for the run.
  return FontShapes::instance().find(faceName, weight, italic, false).get();
}

void prepareOutlineFont(const char* faceName, int weight, bool italic) {
  FontShapes::instance().find(faceName, weight, italic, true);
}

void compileGlyph(unsigned list, const GlyphShape& shape, float extrusion) {
  std::vector<Point2> normals;
  if (extrusion > 0.0f) {
    for (const Contour& contour : shape.contours) {
      for (size_t i = 0, n = contour.size(); i < n; ++i) {
        const Point2& a = contour[i];
        const Point2& b = contour[(i + 1) % n];
        // The filled area is on the left, so the outside is on the right of a -> b.
        float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        normals.push_back({dy / length, -dx / length});
      }
    }
  }
  const GlyphList glyph{list, &shape, -extrusion, &normals};
  callGl(&sendGlyphList, &glyph);
}

}  // namespace platform
