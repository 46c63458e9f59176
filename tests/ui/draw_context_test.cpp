// Draw context: pixel snapping, anti-aliasing, colours with alpha, line caps, state and clip.
#include "draw_test_surface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tindral::ui {
namespace {

using test::DrawSurface;

// Draws into small in-memory cairo surfaces, then checks pixels, the context's getters or cairo's
// own state. Most tests go through DrawSurface, which owns the surface, the cairo_t and the
// context; two create the cairo_t by hand, because they check how the context treats state its
// caller had set before. Shapes are given in the context's coordinates while pixels are read in
// device pixels, so the two differ under a scale or a translation. On a transparent surface the
// alpha read back for opaque black is its coverage: 255 for full, 0 for none.
TEST(DrawContextTest, FilledRectEdgesSnapToPixelsOnlyInIntegralMode) {
  struct Case {
    const char* name;
    uint32_t mode;
    double scale;
    // At scale 1 in integral mode 10.4 snaps to 10 and 20.6 to 21, so columns 10 to 20 are full
    // while 9 and 21 stay empty.
    int before, first, last, after;  // device columns around the rectangle's left and right edges
    bool crisp;                      // edges fully covered or empty
  };
  // Rectangle 10.4 .. 20.6 in frame coordinates, anti-aliased.
  const Case cases[] = {
      {"integral", kAntiAliasing, 1, 9, 10, 20, 21, true},
      {"non-integral", kAntiAliasing | kNonIntegralMode, 1, 9, 10, 20, 21, false},
      // At scale 2 the edges are 20.8 and 41.2 device pixels: snapped to 21 and 41.
      {"integral at scale 2", kAntiAliasing, 2, 20, 21, 40, 41, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawSurface s(64, 64, c.scale);
    s.context().setDrawMode(c.mode);
    s.context().setFillColor(kBlackCColor);
    s.context().drawRect({10.4, 10.4, 20.6, 20.6}, kDrawFilled);
    // A device row halfway down the rectangle, 15 or 30, so that only the left and right edges can
    // influence the alpha.
    const int y = static_cast<int>(15 * c.scale);
    EXPECT_EQ(s.alpha(c.before, y), 0);
    EXPECT_EQ(s.alpha(c.after, y), 0);
    if (c.crisp) {
      EXPECT_EQ(s.alpha(c.first, y), 255);
      EXPECT_EQ(s.alpha(c.last, y), 255);
    } else {
      // Column 10 is covered from 10.4 to 11 and column 20 from 20 to 20.6, each 0.6 of a pixel,
      // or about 153.
      EXPECT_NEAR(s.alpha(c.first, y), 0.6 * 255, 4);
      EXPECT_NEAR(s.alpha(c.last, y), 0.6 * 255, 4);
    }
  }
}

TEST(DrawContextTest, OnePixelStrokesCoverWholePixelsInIntegralMode) {
  DrawSurface s;
  CDrawContext& ctx = s.context();
  ctx.setDrawMode(kAntiAliasing);
  ctx.setFrameColor(kBlackCColor);
  ctx.setLineWidth(1);
  ctx.drawLine({0, 5}, {20, 5});    // row 5, columns 0..19
  ctx.drawLine({40, 0}, {40, 20});  // column 40, rows 0..19
  ctx.drawRect({2, 30, 12, 40});    // outline on the outermost pixels inside
  EXPECT_EQ(s.alpha(0, 5), 255);
  EXPECT_EQ(s.alpha(19, 5), 255);
  EXPECT_EQ(s.alpha(20, 5), 0);
  EXPECT_EQ(s.alpha(10, 4), 0);
  EXPECT_EQ(s.alpha(10, 6), 0);
  EXPECT_EQ(s.alpha(40, 0), 255);
  EXPECT_EQ(s.alpha(40, 19), 255);
  EXPECT_EQ(s.alpha(39, 10), 0);
  EXPECT_EQ(s.alpha(41, 10), 0);
  // Right and bottom edges are exclusive: the outline of 2 .. 12 lies on columns 2 and 11, and
  // that of 30 .. 40 on rows 30 and 39. Columns 1 and 12 and the interior stay empty.
  EXPECT_EQ(s.alpha(2, 35), 255);
  EXPECT_EQ(s.alpha(11, 35), 255);
  EXPECT_EQ(s.alpha(7, 30), 255);
  EXPECT_EQ(s.alpha(7, 39), 255);
  EXPECT_EQ(s.alpha(1, 35), 0);
  EXPECT_EQ(s.alpha(12, 35), 0);
  EXPECT_EQ(s.alpha(7, 35), 0);

  // Unsnapped, the same line straddles rows 4 and 5 at half coverage each.
  DrawSurface n;
  n.context().setDrawMode(kAntiAliasing | kNonIntegralMode);
  n.context().setFrameColor(kBlackCColor);
  // No line width is set here, so the expected values rely on a default of 1: centred on y = 5,
  // the line spans 4.5 to 5.5.
  n.context().drawLine({0, 5}, {20, 5});
  EXPECT_NEAR(n.alpha(10, 4), 128, 3);
  EXPECT_NEAR(n.alpha(10, 5), 128, 3);
}

TEST(DrawContextTest, AliasingLeavesNoPartlyCoveredPixels) {
  for (const uint32_t mode :
       {uint32_t(kAliasing | kNonIntegralMode), uint32_t(kAntiAliasing | kNonIntegralMode)}) {
    DrawSurface s;
    s.context().setDrawMode(mode);
    s.context().setFillColor(kBlackCColor);
    s.context().drawEllipse({3.3, 5.7, 50.2, 41.9}, kDrawFilled);
    int partial = 0, full = 0;
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) {
        partial += s.alpha(x, y) > 0 && s.alpha(x, y) < 255;
        full += s.alpha(x, y) == 255;
      }
    // The ellipse measures 46.9 x 36.2, an area of about 1333 pixels, so well over 1000 are full
    // even without those on its edge. This also keeps the aliased case from passing on an empty
    // picture, which has no partial pixels either.
    EXPECT_GT(full, 1000);
    if (CDrawMode(mode).antiAliasing())
      EXPECT_GT(partial, 20);
    else
      EXPECT_EQ(partial, 0);
  }
}

TEST(DrawContextTest, ColourAtAlphaBlendsOverWhite) {
  for (const int a : {0, 64, 128, 255}) {
    SCOPED_TRACE(a);
    DrawSurface s(8, 8);
    s.fill(kWhiteCColor);
    s.context().setFillColor(CColor(255, 0, 0).withAlpha(static_cast<uint8_t>(a)));
    s.context().drawRect({0, 0, 8, 8}, kDrawFilled);
    const CColor p = s.pixel(4, 4);
    // Over opaque white the result stays opaque and red stays 255, while green and blue keep the
    // white that shows through, 255 - a: for a = 64 that is 191.
    EXPECT_EQ(p.alpha, 255);
    EXPECT_EQ(p.red, 255);
    EXPECT_NEAR(p.green, 255 - a, 1);
    EXPECT_NEAR(p.blue, 255 - a, 1);
  }

  // The global alpha multiplies the colour's own.
  DrawSurface s(8, 8);
  s.context().setGlobalAlpha(0.5f);
  s.context().setFillColor(CColor(0, 0, 255, 200));
  s.context().drawRect({0, 0, 8, 8}, kDrawFilled);
  // 200 * 0.5 = 100, read directly as the pixel's alpha because this surface starts transparent.
  EXPECT_NEAR(s.alpha(4, 4), 100, 1);
}

TEST(DrawContextTest, LineCapsExtendTheLineAsTheirShapeSays) {
  // A 6-px line from x = 20 to 40 at y = 20: butt ends at 20, square reaches 17 with full
  // corners, round reaches 17 only along the line's axis.
  struct Case {
    CLineStyle::LineCap cap;
    bool pastEnd, corner;
  };
  const Case cases[] = {
      {CLineStyle::kLineCapButt, false, false},
      {CLineStyle::kLineCapSquare, true, true},
      {CLineStyle::kLineCapRound, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    DrawSurface s;
    CDrawContext& ctx = s.context();
    // Without snapping the geometry is exact: a width of 6 around y = 20 covers rows 17 to 22.
    ctx.setDrawMode(kAntiAliasing | kNonIntegralMode);
    ctx.setFrameColor(kBlackCColor);
    ctx.setLineWidth(6);
    ctx.setLineStyle(CLineStyle(c.cap));
    ctx.drawLine({20, 20}, {40, 20});
    EXPECT_EQ(s.alpha(30, 18), 255);
    // The centre of this pixel, (18.5, 19.5), is about 1.6 px from the line's end at (20, 20),
    // inside both the square and the round cap of 3 px.
    EXPECT_EQ(s.painted(18, 19), c.pastEnd);
    // Tests for full coverage, not for any ink: the round cap still touches this pixel, whose
    // nearest corner (18, 18) is 2.8 px from the line's end, but its far corner (17, 17) is 4.2 px
    // away. The square cap fills it completely.
    EXPECT_EQ(s.alpha(17, 17) == 255, c.corner);
  }
}

TEST(DrawContextTest, FilledAndStrokedUsesBothColours) {
  DrawSurface s;
  CDrawContext& ctx = s.context();
  ctx.setFillColor(CColor(0, 255, 0));
  ctx.setFrameColor(CColor(255, 0, 0));
  ctx.drawRect({10, 10, 30, 30}, kDrawFilledAndStroked);
  EXPECT_EQ(s.pixel(10, 20), CColor(255, 0, 0));
  EXPECT_EQ(s.pixel(29, 20), CColor(255, 0, 0));
  EXPECT_EQ(s.pixel(20, 20), CColor(0, 255, 0));
  ctx.drawEllipse({40, 10, 60, 30}, kDrawFilledAndStroked);
  EXPECT_EQ(s.pixel(50, 20), CColor(0, 255, 0));
  // Only red is compared, as the curve may cover this pixel partly. The colour is unpremultiplied,
  // so partial coverage lowers the alpha and not the red.
  EXPECT_EQ(s.pixel(40, 20).red, 255);
}

TEST(DrawContextTest, SaveAndRestoreRoundTripTheWholeState) {
  DrawSurface s;
  CDrawContext& ctx = s.context();
  auto font = makeOwned<CFontDesc>("DejaVu Sans", 14, kBoldFace);
  ctx.setDrawMode(kAntiAliasing | kNonIntegralMode);
  ctx.setFrameColor(CColor(1, 2, 3, 4));
  ctx.setFillColor(CColor(5, 6, 7, 8));
  ctx.setFontColor(CColor(9, 10, 11, 12));
  ctx.setLineWidth(3);
  ctx.setLineStyle(CLineStyle(CLineStyle::kLineCapRound, CLineStyle::kLineJoinBevel));
  ctx.setFont(font);
  ctx.setGlobalAlpha(0.25f);
  ctx.setClipRect({1, 2, 30, 40});
  ctx.translate({5, 6});

  ctx.saveGlobalState();
  // Every property set above gets a different value here, so one that the save or the restore left
  // out would show in the checks below.
  ctx.setDrawMode(kAliasing);
  ctx.setFrameColor(kWhiteCColor);
  ctx.setFillColor(kWhiteCColor);
  ctx.setFontColor(kBlackCColor);
  ctx.setLineWidth(7);
  ctx.setLineStyle(kLineSolid);
  ctx.setFont(nullptr);
  ctx.setGlobalAlpha(1);
  ctx.translate({10, 10});
  ctx.setClipRect({0, 0, 2, 2});
  ctx.saveGlobalState();  // nesting
  // Changes the inner level alone: coming back to 7, not to 3, shows that one restore undoes one
  // save.
  ctx.setLineWidth(9);
  ctx.restoreGlobalState();
  EXPECT_EQ(ctx.getLineWidth(), 7);
  ctx.restoreGlobalState();

  EXPECT_EQ(ctx.getDrawMode(), CDrawMode(kAntiAliasing | kNonIntegralMode));
  EXPECT_EQ(ctx.getFrameColor(), CColor(1, 2, 3, 4));
  EXPECT_EQ(ctx.getFillColor(), CColor(5, 6, 7, 8));
  EXPECT_EQ(ctx.getFontColor(), CColor(9, 10, 11, 12));
  EXPECT_EQ(ctx.getLineWidth(), 3);
  EXPECT_EQ(ctx.getLineStyle(), CLineStyle(CLineStyle::kLineCapRound, CLineStyle::kLineJoinBevel));
  EXPECT_EQ(ctx.getFont(), font.get());
  EXPECT_EQ(ctx.getGlobalAlpha(), 0.25f);
  EXPECT_EQ(ctx.getOffset(), CPoint(5, 6));
  // The clip was set before the translation by (5, 6) and is reported in translated coordinates: 1
  // - 5, 2 - 6, 30 - 5 and 40 - 6.
  EXPECT_EQ(ctx.getClipRect(), CRect(-4, -4, 25, 34));
  // cairo's own state follows.
  EXPECT_EQ(cairo_get_line_width(s.cairo()), 3);
  // The getters could be right while cairo still held the inner values, so cairo is asked as well.
  EXPECT_EQ(cairo_get_line_cap(s.cairo()), CAIRO_LINE_CAP_ROUND);
  EXPECT_EQ(cairo_get_antialias(s.cairo()), CAIRO_ANTIALIAS_DEFAULT);

  // A restore without a save changes nothing and leaves cairo working.
  ctx.restoreGlobalState();
  EXPECT_EQ(ctx.getLineWidth(), 3);
  // An unmatched cairo_restore would put the cairo_t into an error state that sticks, so the extra
  // call must not reach it.
  EXPECT_EQ(s.status(), CAIRO_STATUS_SUCCESS);
}

TEST(DrawContextTest, DestroyingTheContextGivesTheCallerBackItsCairoState) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t* cr = cairo_create(surface);
  // Differs from cairo's default of 2, so that reading 5 later means the state was restored and
  // not merely reset.
  cairo_set_line_width(cr, 5);
  {
    CDrawContext ctx(cr);
    ctx.setLineWidth(1);
    ctx.translate({3, 3});
    ctx.saveGlobalState();  // left unbalanced on purpose
    ctx.setClipRect({0, 0, 1, 1});
  }
  // The context was destroyed at the end of the block with one save still open, so its destructor
  // has to undo that level as well as its own changes.
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_get_line_width(cr), 5);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  EXPECT_EQ(m.x0, 0);
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  // Had the context's clip survived, it would end at 3 + 1 = 4 instead of the surface's edge.
  EXPECT_EQ(x2, 16);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST(DrawContextTest, ClipRectReplacesTheClipInTranslatedCoordinatesWithinTheStartingClip) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, 0, 0, 48, 64);  // the caller's clip, e.g. a dirty region
  cairo_clip(cr);
  {
    CDrawContext ctx(cr);
    ctx.setFillColor(kBlackCColor);
    ctx.translate({10, 10});
    ctx.setClipRect({0, 0, 10, 10});  // frame 10..20
    EXPECT_EQ(ctx.getClipRect(), CRect(0, 0, 10, 10));
    // Covers the whole 64 x 64 frame after the translation, so the clip alone decides which pixels
    // turn black.
    ctx.drawRect({-10, -10, 54, 54}, kDrawFilled);
    // Widening again replaces the narrow clip, but not beyond the caller's.
    ctx.setClipRect({-10, -10, 100, 100});
    // The request reaches frame 0 .. 110. Cut to the caller's 48 x 64 and moved back by 10, it
    // becomes -10 .. 38 across and -10 .. 54 down.
    EXPECT_EQ(ctx.getClipRect(), CRect(-10, -10, 38, 54));
    ctx.setFillColor(CColor(255, 0, 0));
    ctx.drawRect({20, 20, 54, 54}, kDrawFilled);  // frame 30..64
  }
  // cairo requires a flush before the pixel memory is read directly, as pending drawing may not
  // have arrived there yet.
  cairo_surface_flush(surface);
  auto alphaAt = [&](int x, int y) {
    // The stride counts bytes, so the row is found on a byte pointer before the cast. ARGB32
    // pixels are native 32-bit values with alpha in the top 8 bits.
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x] >> 24;
  };
  EXPECT_EQ(alphaAt(15, 15), 255u);
  EXPECT_EQ(alphaAt(9, 15), 0u);
  EXPECT_EQ(alphaAt(20, 15), 0u);
  EXPECT_EQ(alphaAt(40, 40), 255u);
  EXPECT_EQ(alphaAt(50, 40), 0u);  // outside the caller's clip
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST(DrawContextTest, DrawPointFillsThePixelAtThePoint) {
  DrawSurface s(16, 16);
  s.context().drawPoint({5.7, 3.2}, CColor(0, 0, 255));
  // The coordinates are rounded down: (5.7, 3.2) paints (5, 3), where rounding to the nearest
  // would have chosen (6, 3).
  EXPECT_EQ(s.pixel(5, 3), CColor(0, 0, 255));
  EXPECT_EQ(s.alpha(6, 3), 0);
  EXPECT_EQ(s.alpha(5, 4), 0);
}

// Degenerate input must not put cairo into an error state, which would silently stop all
// further drawing of the frame.
TEST(DrawContextTest, DegenerateShapesAndFontsLeaveTheContextUsable) {
  DrawSurface s;
  CDrawContext& ctx = s.context();
  ctx.setFrameColor(kBlackCColor);
  auto path = ctx.createGraphicsPath();
  path->addArc({10, 10, 10, 30}, 0, 90, true);  // zero width
  path->addArc({10, 10, 30, 30}, std::nan(""), 90, true);
  path->addEllipse({5, 5, 5, 5});
  path->addRoundRect({20, 20, 10, 10}, 4);  // inverted
  ctx.drawGraphicsPath(path, CDrawContext::kPathStroked);
  ctx.drawGraphicsPath(nullptr);
  ctx.drawEllipse({3, 3, 3, 9});
  // Infinite sizes (a layout that divided by zero): a singular matrix, or for a circle or
  // corner of infinite radius an arc that never ends.
  const CCoord inf = INFINITY;
  path = ctx.createGraphicsPath();
  path->addArc({-inf, 10, inf, 30}, 0, 90, true);
  path->addRoundRect({0, 0, inf, inf}, inf);
  path->addEllipse({0, 0, inf, inf});
  ctx.drawGraphicsPath(path, CDrawContext::kPathFilled);
  // Brackets the non-finite translations, so that the drawing below starts again from a finite
  // origin.
  ctx.saveGlobalState();
  ctx.translate({-inf, 0});  // a container at an infinite origin
  ctx.translate({0, std::nan("")});
  ctx.restoreGlobalState();
  ctx.setLineWidth(-2);
  ctx.drawLine({0, 0}, {5, 5});
  ctx.setLineWidth(1);
  for (const CCoord size : {0.0, -3.0, std::nan("")}) {
    auto font = makeOwned<CFontDesc>("DejaVu Sans", size);
    ctx.setFont(font);
    ctx.drawString("x", CPoint(5, 20));
    ctx.drawString("x", CRect(0, 0, 30, 30));
    // With a size of zero, below zero or NaN, text measures 0 wide, so layout code gets a finite
    // number.
    EXPECT_EQ(ctx.getStringWidth("x"), 0);
  }
  EXPECT_EQ(s.status(), CAIRO_STATUS_SUCCESS);
  ctx.setFillColor(kBlackCColor);
  // A good status alone would not reveal a leftover clip or offset, so an ordinary rectangle has
  // to appear in its place too.
  ctx.drawRect({40, 40, 50, 50}, kDrawFilled);
  EXPECT_EQ(s.alpha(45, 45), 255);
}

}  // namespace
}  // namespace Tindral::ui
