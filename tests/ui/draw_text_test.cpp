// Text: placement at a point and aligned in a rectangle, faces, family fallback, bad UTF-8.
#include "draw_test_surface.h"

#include "ui/font_resolver.h"

#include <gtest/gtest.h>

namespace Tindral::ui {
namespace {

using test::DrawSurface;

// Bounds of every pixel with any ink.
CRect inkBounds(DrawSurface& s) {
  // Starts with an inverted box that the first painted pixel turns into a real one. If nothing is
  // painted r stays -1 and the result is an empty rectangle. The right and bottom bounds are
  // exclusive, hence the + 1.
  int l = s.width(), t = s.height(), r = -1, b = -1;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (s.painted(x, y)) {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x + 1);
        b = std::max(b, y + 1);
      }
  return r < 0 ? CRect() : CRect(l, t, r, b);
}

SharedPointer<CFontDesc> font(const char* family, CCoord size, int32_t style = kNormalFace) {
  return makeOwned<CFontDesc>(family, size, style);
}

TEST(DrawTextTest, AlignedTextLandsInItsThirdAndIsCentredVertically) {
  const CRect box{0, 10, 300, 50};
  for (const auto align : {kLeftText, kCenterText, kRightText}) {
    SCOPED_TRACE(align);
    DrawSurface s(300, 60);
    s.context().setFont(font("DejaVu Sans", 16));
    s.context().setFontColor(kBlackCColor);
    s.context().drawString("HHHH", box, align);
    const CRect ink = inkBounds(s);
    ASSERT_FALSE(ink.isEmpty());
    // The box is 300 wide, so dividing the centre by 100 gives 0, 1 or 2. The next check compares
    // that with the enum's value and so depends on left, centre and right being numbered in this
    // order from 0.
    const int third = static_cast<int>(ink.getCenter().x / 100);
    EXPECT_EQ(third, static_cast<int>(align));
    EXPECT_NEAR(ink.getCenter().y, box.getCenter().y, 2.5);
    if (align == kLeftText) {
      EXPECT_LE(ink.left, 3);
    }
    if (align == kRightText) {
      EXPECT_GE(ink.right, 297);
    }
  }
}

TEST(DrawTextTest, TextInARectIsClippedToIt) {
  DrawSurface s(200, 40);
  s.context().setFont(font("DejaVu Sans", 20));
  // Centred text wider than the 40 px box would spill over both sides, so this alignment tests the
  // clip at the left and the right edge at once.
  s.context().drawString("A much too long text", CRect(50, 5, 90, 35), kCenterText);
  const CRect ink = inkBounds(s);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left, 50);
  EXPECT_LE(ink.right, 90);
}

TEST(DrawTextTest, TextAtAPointStandsOnItsBaseline) {
  DrawSurface s(200, 60);
  CDrawContext& ctx = s.context();
  ctx.setFont(font("DejaVu Sans", 20));
  ctx.drawString("HEH", CPoint(20, 40));
  const CRect ink = inkBounds(s);
  EXPECT_NEAR(ink.left, 20, 3);
  // H and E stand flat on the baseline without descenders, so the exclusive lower bound of the ink
  // is the baseline itself.
  EXPECT_EQ(ink.bottom, 40);
  // The measured width includes the blank space beside the outer glyphs, which the ink bounds
  // leave out, hence the tolerance.
  EXPECT_NEAR(ink.right - ink.left, ctx.getStringWidth("HEH"), 4);
}

TEST(DrawTextTest, WidthGrowsWithSizeAndBoldness) {
  DrawSurface s;
  CDrawContext& ctx = s.context();
  const std::string text = "T I N D R A L";
  ctx.setFont(font("DejaVu Sans", 12));
  const CCoord normal12 = ctx.getStringWidth(text);
  ctx.setFont(font("DejaVu Sans", 24));
  const CCoord normal24 = ctx.getStringWidth(text);
  ctx.setFont(font("DejaVu Sans", 12, kBoldFace));
  const CCoord bold12 = ctx.getStringWidth(text);
  EXPECT_GT(normal12, 30);
  EXPECT_NEAR(normal24 / normal12, 2, 0.15);
  EXPECT_GT(bold12, normal12 * 1.03);
  EXPECT_EQ(ctx.getStringWidth(""), 0);
}

TEST(DrawTextTest, MissingFamiliesFallBackToTheCondensedSans) {
  FontResolver& resolver = FontResolver::instance();
  // The checks below compare with this family, so the test stops here when it is absent.
  ASSERT_TRUE(FontResolver::isInstalled(FontResolver::kFallbackFamily)) << "fonts-dejavu-extra is needed";
  EXPECT_EQ(resolver.resolve("DejaVu Sans"), "DejaVu Sans");
  EXPECT_EQ(resolver.resolve("No Such Family 4711"), FontResolver::kFallbackFamily);
  EXPECT_EQ(resolver.resolve(""), FontResolver::kFallbackFamily);
  // Remembered: the same answer object each time.
  EXPECT_EQ(&resolver.resolve("No Such Family 4711"), &resolver.resolve("No Such Family 4711"));

  // Where this family is installed it would not fall back, so only the remaining checks are
  // skipped; those above have already run.
  if (FontResolver::isInstalled("Bahnschrift")) GTEST_SKIP() << "Bahnschrift is installed here";
  EXPECT_EQ(resolver.resolve("Bahnschrift"), FontResolver::kFallbackFamily);
  // And text in it is drawn in the condensed face, narrower than the regular one.
  DrawSurface s;
  CDrawContext& ctx = s.context();
  ctx.setFont(font("Bahnschrift", 12));
  const CCoord asked = ctx.getStringWidth("Wavetable");
  ctx.setFont(font(FontResolver::kFallbackFamily, 12));
  const CCoord condensed = ctx.getStringWidth("Wavetable");
  ctx.setFont(font("DejaVu Sans", 12));
  const CCoord regular = ctx.getStringWidth("Wavetable");
  // Exact equality is expected because both names lead to the same face at the same size. The
  // comparison with the regular face then shows that the two are not equal merely by both using
  // that one.
  EXPECT_EQ(asked, condensed);
  EXPECT_LT(condensed, regular * 0.95);
}

TEST(DrawTextTest, InvalidUtf8IsDrawnWithReplacementCharacters) {
  struct Case {
    const char* name;
    std::string bad, repaired;
  };
  const std::string r = "\xEF\xBF\xBD";
  // A hex escape swallows every hex digit after it, so literals are split before a following a or
  // b. A sequence that is valid until it breaks off, such as F0 9F 98, becomes one replacement
  // character; otherwise each bad byte gets its own: A0 may not follow ED, so the three surrogate
  // bytes give three.
  const Case cases[] = {
      {"stray byte",
       "a\xFF"
       "b",
       "a" + r + "b"},
      {"lone continuation",
       "a\x80"
       "b",
       "a" + r + "b"},
      {"truncated at end", "ab\xF0\x9F\x98", "ab" + r},
      {"truncated before ASCII",
       "a\xE2\x82"
       "b",
       "a" + r + "b"},
      {"overlong",
       "\xC0\xAF"
       "a",
       r + r + "a"},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
  };
  DrawSurface s(200, 40);
  CDrawContext& ctx = s.context();
  ctx.setFont(font("DejaVu Sans", 14));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.drawString(c.bad, CPoint(2, 30));
    ctx.drawString(c.bad, CRect(0, 0, 200, 40), kRightText);
    // One replacement character too many or too few would change the width, so this checks their
    // number without comparing pixels.
    EXPECT_EQ(ctx.getStringWidth(c.bad), ctx.getStringWidth(c.repaired));
    // Errors stick to a cairo_t, so checking after each case names the string that caused one.
    EXPECT_EQ(s.status(), CAIRO_STATUS_SUCCESS);
  }
  // Valid multi-byte text passes unchanged.
  EXPECT_NE(ctx.getStringWidth("\xC3\xA4\xE2\x82\xAC"), ctx.getStringWidth(r + r));
}

TEST(DrawTextTest, TextWithoutAFontUsesTheFallbackAtTwelvePoints) {
  DrawSurface s;
  CDrawContext& ctx = s.context();
  // Has to be measured before the first setFont, while the context still has no font of its own.
  const CCoord unset = ctx.getStringWidth("Tindral");
  ctx.setFont(font(FontResolver::kFallbackFamily, 12));
  EXPECT_EQ(unset, ctx.getStringWidth("Tindral"));
}

}  // namespace
}  // namespace Tindral::ui
