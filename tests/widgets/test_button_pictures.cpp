// The buttons' pictures: which one is shown, the bevel shades, the label cut
// to the button and centred, the colours of each picture by kind and theme,
// tab and page-button looks and the panel area opened under the current tab.

#include <gtest/gtest.h>

#include <string>

#include "pixel_picture.h"
#include "synthetic_font.h"
#include "widgets/button_pictures.h"
#include "widgets/themes.h"

namespace {

// The expected numbers below rely on glyphs 8 pixels wide and 10 high: n glyphs fit a button when
// 8n + 2 is at most its width, and a 10-high label in a 14-high button starts at row 2.
const kesl_glyph_table font = synthetic_font(8, 10);
// Every expected colour in the theme tests is an index into this theme's colour table.
const kesl_button_theme& grey() { return *kesl_find_button_theme(KESL_THEME_GREY); }
constexpr kesl_color white{255, 255, 255};

// Glyph ink blends at 255 / 256, so a label pixel is its colour within one step.
testing::AssertionResult inked(const kesl_color& actual, const kesl_color& label) {
  // Blending only rounds down, so a channel may be exactly the label's value or one below it,
  // never above.
  auto near = [](int a, int b) { return a == b || a == b - 1; };
  if (near(actual.r, label.r) && near(actual.g, label.g) && near(actual.b, label.b))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << actual.r << "/" << actual.g << "/" << actual.b << " is not ink of "
                                     << label.r << "/" << label.g << "/" << label.b;
}

TEST(button_pictures, the_picture_follows_state_hover_and_hover_pictures) {
  struct row {
    int state;
    bool has_hover, hover;
    kesl_button_picture expected;
  };
  // State 0 is normal, 1 is pressed and 2 is disabled. A hover picture is chosen only when the
  // button has hover pictures, and the disabled picture ignores hover.
  for (const row& r : {row{0, true, false, KESL_PICTURE_NORMAL}, row{0, true, true, KESL_PICTURE_NORMAL_HOVER},
                       row{0, false, true, KESL_PICTURE_NORMAL}, row{1, true, false, KESL_PICTURE_PRESSED},
                       row{1, true, true, KESL_PICTURE_PRESSED_HOVER},
                       row{1, false, true, KESL_PICTURE_PRESSED}, row{2, true, true, KESL_PICTURE_DISABLED}})
    EXPECT_EQ(kesl_button_picture_for(r.state, r.has_hover, r.hover), r.expected)
        << r.state << " " << r.has_hover << " " << r.hover;
}

TEST(button_pictures, bevel_shades_and_lines) {
  // The dark shade halves each channel and rounds down: 80 and 81 both give 40, and 255 gives 127.
  EXPECT_EQ(kesl_bevel_dark({80, 81, 255}), (kesl_color{40, 40, 127}));
  // With 80 the light shade is (240 + 96) / 2 = 168. With 0 it is 48. With 200 it would be 348, so
  // it is capped at 255.
  EXPECT_EQ(kesl_bevel_light({80, 0, 200}), (kesl_color{168, 48, 255})) << "(3c + 96) / 2, at most 255";

  kesl_bitmap b(6, 5);
  b.Clear({80, 80, 80});
  kesl_draw_bevel(b, {80, 80, 80}, true);
  // Grey 80 gives light 168 and dark 40 by the formulas above, so the legend covers fill, light
  // and dark.
  const picture_legend legend{{{168, 168, 168}, 'L'}, {{40, 40, 40}, 'D'}, {{80, 80, 80}, 'f'}};
  // The expected rows show a two-pixel bevel: light on the top and left, dark on the bottom and
  // right, with the corner pixel (0, 0) left in the fill.
  EXPECT_EQ(picture(b, legend), (std::vector<std::string>{
                                    "fLLLLL",
                                    "LLLLLD",
                                    "LLffDD",
                                    "LLDDDD",
                                    "LDDDDD",
                                }));
  // Repainting over the raised bevel swaps the two shades. This confirms that every border pixel
  // is overwritten, not blended.
  kesl_draw_bevel(b, {80, 80, 80}, false);
  EXPECT_EQ(color_at(b, 0, 2), (kesl_color{40, 40, 40})) << "sunken: dark top-left";
  EXPECT_EQ(color_at(b, 5, 2), (kesl_color{168, 168, 168}));
}

TEST(button_pictures, the_label_is_cut_to_the_button_but_keeps_its_first_character) {
  struct row {
    const char* label;
    int width;
    size_t expected;
  };
  // 50 holds all six glyphs (48 + 2). 34 holds four (32 + 2) and 33 only three. 5 still keeps the
  // first character. An empty or null label gives 0.
  for (const row& r : {row{"abcdef", 50, 6}, row{"abcdef", 34, 4}, row{"abcdef", 33, 3}, row{"abcdef", 5, 1},
                       row{"", 50, 0}, row{nullptr, 50, 0}})
    EXPECT_EQ(kesl_button_label_prefix(font, r.label, r.width), r.expected) << (r.label ? r.label : "null");
  const std::string long_label(400, 'x');
  // However wide the button, the prefix stops at 254 bytes.
  EXPECT_EQ(kesl_button_label_prefix(font, long_label.c_str(), 100000), 254u);

  kesl_bitmap b(30, 14);
  kesl_draw_button_label(b, font, "abcdef", white);  // three characters fit in 28
  // Row 5 is inside the label. Three glyphs make 24 inked columns, starting at (30 - 24) / 2 = 3.
  // Ink blends one step short, so the legend uses 254.
  EXPECT_EQ(picture(b, {{{254, 254, 254}, '#'}})[5], "...########################...");
  EXPECT_EQ(color_at(b, 3, 1), (kesl_color{})) << "centred: 14 / 2 - 10 / 2 = 2";
  EXPECT_TRUE(inked(color_at(b, 3, 2), white));
  // Row 12 is the first row below the label, since it starts at row 2 and is 10 high.
  EXPECT_EQ(color_at(b, 3, 12), (kesl_color{}));
  // A 4 x 4 bitmap is smaller than one 8 x 10 glyph in both directions.
  kesl_bitmap narrow(4, 4);
  kesl_draw_button_label(narrow, font, "W", white);
  EXPECT_TRUE(inked(color_at(narrow, 0, 0), white)) << "wider than the button: drawn from the corner";
}

TEST(button_pictures, each_picture_takes_its_theme_colours_by_kind_and_light) {
  const kesl_button_theme& t = grey();
  struct row {
    kesl_button_look look;
    kesl_button_picture picture;
    int fill, frame, label;  // frame -1: bevel at the corner pixel instead
  };
  // Fields are {toggle, lit}. An unlit button uses colours 6 to 10 instead of 1 to 5. A pressed
  // toggle uses 14 to 18, where a plain button pressed uses 11 to 13. Disabled uses 19 and 20.
  const row rows[] = {
      {{false, true}, KESL_PICTURE_NORMAL, 1, -1, 2},         {{false, true}, KESL_PICTURE_NORMAL_HOVER, 4, 3, 5},
      {{false, false}, KESL_PICTURE_NORMAL, 6, -1, 7},        {{false, false}, KESL_PICTURE_NORMAL_HOVER, 9, 8, 10},
      {{false, true}, KESL_PICTURE_PRESSED, 12, -1, 13},      {{false, true}, KESL_PICTURE_PRESSED_HOVER, 12, 11, 13},
      {{true, true}, KESL_PICTURE_PRESSED, 14, -1, 15},       {{true, true}, KESL_PICTURE_PRESSED_HOVER, 17, 16, 18},
      {{false, true}, KESL_PICTURE_DISABLED, 19, -1, 20},
  };
  for (const row& r : rows) {
    kesl_button_picture_set set;
    // One call paints every picture kind into the set, which is then indexed by kind. The label
    // "ab" is 16 pixels plus 2, so it fits in 40.
    kesl_paint_button_pictures(set, 40, 20, t, font, "ab", r.look);
    const kesl_bitmap& p = set[r.picture];
    SCOPED_TRACE(testing::Message() << "picture " << r.picture << " toggle " << r.look.toggle << " lit " << r.look.lit);
    ASSERT_EQ(p.GetSize(), (kesl_size{40, 20}));
    EXPECT_EQ(color_at(p, 5, 5), t.colors[r.fill]);
    EXPECT_TRUE(inked(color_at(p, 20, 10), t.colors[r.label])) << "label in the middle";
    // Normal, hover and disabled pictures are raised. Pressed pictures are sunken, so their bevel
    // shades are swapped.
    const bool raised = r.picture == KESL_PICTURE_NORMAL || r.picture == KESL_PICTURE_NORMAL_HOVER ||
                        r.picture == KESL_PICTURE_DISABLED;
    const kesl_color fill = t.colors[r.fill];
    // Hover pictures draw a frame colour over the outer top row. Other pictures show the bevel
    // there.
    if (r.frame >= 0) EXPECT_EQ(color_at(p, 10, 0), t.colors[r.frame]) << "the hover frame";
    else EXPECT_EQ(color_at(p, 10, 0), raised ? kesl_bevel_light(fill) : kesl_bevel_dark(fill));
    // Row 18 is the inner row of the bottom bevel, so even framed hover pictures keep their bevel
    // shade there.
    EXPECT_EQ(color_at(p, 10, 18), raised ? kesl_bevel_dark(fill) : kesl_bevel_light(fill)) << "inner bevel row";
  }
}

TEST(button_pictures, tabs_mark_current_unseen_and_other_tabs) {
  const kesl_button_theme& t = grey();
  kesl_button_picture_set set;
  kesl_paint_tab_pictures(set, 40, 17, t, font, "ab");
  const kesl_color red{255, 0, 0}, grey128{128, 128, 128};
  struct row {
    kesl_button_picture picture;
    kesl_color fill, label, outline;
  };
  // The pressed and disabled tab pictures share fill 14 and the grey outline; only the label
  // colour tells them apart.
  for (const row& r : {row{KESL_PICTURE_NORMAL, t.colors[1], t.colors[2], white},
                       row{KESL_PICTURE_PRESSED, t.colors[14], red, grey128},
                       row{KESL_PICTURE_DISABLED, t.colors[14], {192, 192, 192}, grey128}}) {
    const kesl_bitmap& p = set[r.picture];
    SCOPED_TRACE(r.picture);
    EXPECT_EQ(color_at(p, 5, 8), r.fill) << "no bevel";
    EXPECT_TRUE(inked(color_at(p, 20, 8), r.label));
    // The outline is two pixels wide on the left side.
    EXPECT_EQ(color_at(p, 0, 5), r.outline);
    EXPECT_EQ(color_at(p, 1, 5), r.outline);
    EXPECT_EQ(color_at(p, 20, 0), r.outline);
    EXPECT_EQ(color_at(p, 20, 16), r.fill) << "open at the bottom";
    // The top corners are cut off. Row 0 leaves (0, 0) and (39, 0) black, and on row 1 the outline
    // starts at x = 2 and ends at x = 37.
    EXPECT_EQ(color_at(p, 2, 1), r.outline);
    EXPECT_EQ(color_at(p, 37, 1), r.outline);
    EXPECT_EQ(color_at(p, 0, 0), (kesl_color{}));
    EXPECT_EQ(color_at(p, 39, 0), (kesl_color{}));
  }
}

TEST(button_pictures, the_page_button_diagonal_flips_with_the_page) {
  const kesl_button_theme& t = grey();
  kesl_button_picture_set set;
  kesl_paint_paging_pictures(set, 13, 13, t);
  const kesl_bitmap& first = set[KESL_PICTURE_NORMAL];
  const kesl_bitmap& second = set[KESL_PICTURE_PRESSED];
  // In the first page picture the white line runs down the main diagonal, through (3, 3) and (9,
  // 9). Off the diagonal the pixels keep fill 1.
  EXPECT_EQ(color_at(first, 3, 3), white);
  EXPECT_EQ(color_at(first, 9, 9), white);
  EXPECT_EQ(color_at(first, 3, 9), t.colors[1]);
  EXPECT_EQ(color_at(first, 6, 0), white) << "frame";
  const kesl_color light{192, 192, 192};
  // The pressed and disabled pictures draw their light line on the other diagonal, through (3, 9)
  // and (9, 3).
  EXPECT_EQ(color_at(second, 3, 9), light);
  EXPECT_EQ(color_at(second, 9, 3), light);
  EXPECT_EQ(color_at(second, 3, 3), t.colors[14]);
  EXPECT_EQ(color_at(set[KESL_PICTURE_DISABLED], 3, 9), light);
}

TEST(button_pictures, the_panel_area_opens_its_top_row_under_the_tab) {
  kesl_bitmap b(12, 3);
  kesl_paint_tab_panel_area(b, true, 3, 5);
  // With the tab at 3 and 5 wide, top-row columns 4 to 6 stay open, which is the tab's span less
  // one pixel at each end. The sides are two pixels wide and the bottom row is closed.
  EXPECT_EQ(picture(b, {{white, 'W'}}), (std::vector<std::string>{"WWWW...WWWWW", "WW........WW", "WWWWWWWWWWWW"}));
  kesl_paint_tab_panel_area(b, true, 0, 0);
  EXPECT_EQ(picture(b, {{white, 'W'}})[0], "WWWWWWWWWWWW") << "no tab: closed";
  kesl_paint_tab_panel_area(b, false, 3, 5);
  // Row 1's white side pixels from the earlier call are gone. So the unframed paint covers the
  // whole area and does not just skip the frame.
  EXPECT_EQ(picture(b, {{white, 'W'}})[1], "............") << "unframed: black";
}

}  // namespace
