/*
 * Paints the cached pictures of client buttons and picks which one a button shows:
 * kesl_button_picture_for maps state and hover to one of the five slots of a
 * kesl_button_picture_set. Plain buttons go through paint_picture, which sizes the bitmap, fills
 * it, adds a raised or sunken bevel, an optional frame and the centred label, each colour taken
 * from theme.colors by index. Tab and page pictures are drawn directly, without a bevel. Every
 * label is cut to the prefix that kesl_button_label_prefix measures from the font's glyph
 * advances.
 */
#include "widgets/button_pictures.h"

#include <algorithm>
#include <cstring>

#include "widgets/glyph_table.h"

namespace {

constexpr kesl_color white{255, 255, 255};
constexpr kesl_color black{0, 0, 0};
// Cap on how many label bytes are measured and drawn.
constexpr std::size_t max_label_prefix = 254;

// Colours of one plain-button picture, given as indices into theme.colors rather than as colours.
struct picture_colors {
  int fill;
  bool raised;  // otherwise sunken
  int frame;  // -1: none
  int label;
};

void paint_picture(kesl_bitmap& picture, int width, int height, const kesl_button_theme& theme,
                   const kesl_glyph_table& font, const char* label, const picture_colors& colors) {
  // Clamping to 1 keeps a zero or negative size from making an empty bitmap.
  picture.Create(std::max(width, 1), std::max(height, 1));
  const kesl_color fill = theme.colors[colors.fill];
  picture.Clear(fill);
  // The bevel is shaded from the fill colour, so a lighter fill gives a lighter bevel.
  kesl_draw_bevel(picture, fill, colors.raised);
  if (colors.frame >= 0) picture.DrawFrame(theme.colors[colors.frame]);
  kesl_draw_button_label(picture, font, label, theme.colors[colors.label]);
}

}  // namespace

kesl_button_picture kesl_button_picture_for(int state, bool has_hover_pictures, bool hover) {
  const bool hovered = has_hover_pictures && hover;
  // Disabled wins over hover; without hover pictures a hovered button shows its plain picture.
  if (state == KESL_BUTTON_DISABLED) return KESL_PICTURE_DISABLED;
  if (state == KESL_BUTTON_PRESSED) return hovered ? KESL_PICTURE_PRESSED_HOVER : KESL_PICTURE_PRESSED;
  return hovered ? KESL_PICTURE_NORMAL_HOVER : KESL_PICTURE_NORMAL;
}

// Halves each channel, e.g. 200 gives 100.
kesl_color kesl_bevel_dark(const kesl_color& c) { return {c.r / 2, c.g / 2, c.b / 2}; }

kesl_color kesl_bevel_light(const kesl_color& c) {
  // Moves each channel 3/2 of the way up from 32 and caps it at 255, e.g. 0 gives 48, 100 gives
  // 198 and 200 gives 255 after capping.
  auto light = [](int32_t v) { return std::min<int32_t>(255, (3 * v + 96) / 2); };
  return {light(c.r), light(c.g), light(c.b)};
}

void kesl_draw_bevel(kesl_bitmap& bitmap, const kesl_color& base, bool raised) {
  const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
  const kesl_color top_left = raised ? kesl_bevel_light(base) : kesl_bevel_dark(base);
  const kesl_color bottom_right = raised ? kesl_bevel_dark(base) : kesl_bevel_light(base);
  // The top-left colour covers the two outer columns and two outer rows on the left and top; the
  // bottom-right colour then covers the two on the right and bottom, each inner line one pixel
  // shorter than the outer one.
  bitmap.DrawLine(0, 1, 0, h - 1, top_left);
  bitmap.DrawLine(1, 1, 1, h - 2, top_left);
  bitmap.DrawLine(1, 0, w - 1, 0, top_left);
  bitmap.DrawLine(1, 1, w - 2, 1, top_left);
  bitmap.DrawLine(w - 1, 1, w - 1, h - 1, bottom_right);
  bitmap.DrawLine(w - 2, 2, w - 2, h - 2, bottom_right);
  bitmap.DrawLine(1, h - 1, w - 1, h - 1, bottom_right);
  bitmap.DrawLine(2, h - 2, w - 2, h - 2, bottom_right);
}

std::size_t kesl_button_label_prefix(const kesl_glyph_table& font, const char* label, int width) {
  // A null label is treated like an empty one.
  if (!label || !label[0]) return 0;
  const std::size_t length = std::min(std::strlen(label), max_label_prefix);
  // Widths only grow with the prefix, so the first one that is too wide ends it.
  std::size_t fits = 1;
  int measured = 0;
  for (std::size_t n = 0; n < length; ++n) {
    // Bytes are masked to 7 bits, matching glyph(); a byte outside 32..126 measures 0 wide and
    // never ends the prefix.
    measured += font.glyph_size(static_cast<unsigned char>(label[n]) & 127).width;
    // Two pixels are kept free for the bevel; the first byte counts even when it alone is too
    // wide, since fits starts at 1.
    if (measured > width - 2) break;
    fits = n + 1;
  }
  return fits;
}

void kesl_draw_button_label(kesl_bitmap& bitmap, const kesl_glyph_table& font, const char* label,
                            const kesl_color& color) {
  const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
  const std::size_t length = kesl_button_label_prefix(font, label, w);
  if (length == 0) return;
  const kesl_size text = kesl_bitmap::MeasureText(font, label, length);
  // Centres on half-widths; a text at least as wide as the bitmap starts at 0, e.g. w 60 and text
  // 20 give x 20.
  const int x = text.width / 2 < w / 2 ? w / 2 - text.width / 2 : 0;
  const int y = text.height / 2 < h / 2 ? h / 2 - text.height / 2 : 0;
  bitmap.DrawText(font, label, length, x, y, color);
}

void kesl_paint_button_pictures(kesl_button_picture_set& pictures, int width, int height,
                                const kesl_button_theme& theme, const kesl_glyph_table& font,
                                const char* label, const kesl_button_look& look) {
  const bool t = look.toggle, lit = look.lit;
  // Normal pictures follow `lit`, pressed pictures follow `toggle`; a non-toggle button uses 12
  // and 13 for both pressed pictures.
  const picture_colors normal{lit ? 1 : 6, true, -1, lit ? 2 : 7};
  const picture_colors normal_hover{lit ? 4 : 9, true, lit ? 3 : 8, lit ? 5 : 10};
  const picture_colors pressed{t ? 14 : 12, false, -1, t ? 15 : 13};
  const picture_colors pressed_hover{t ? 17 : 12, false, t ? 16 : 11, t ? 18 : 13};
  // The disabled picture ignores both look flags.
  const picture_colors disabled{19, true, -1, 20};
  paint_picture(pictures[KESL_PICTURE_NORMAL], width, height, theme, font, label, normal);
  paint_picture(pictures[KESL_PICTURE_NORMAL_HOVER], width, height, theme, font, label, normal_hover);
  paint_picture(pictures[KESL_PICTURE_DISABLED], width, height, theme, font, label, disabled);
  paint_picture(pictures[KESL_PICTURE_PRESSED], width, height, theme, font, label, pressed);
  paint_picture(pictures[KESL_PICTURE_PRESSED_HOVER], width, height, theme, font, label, pressed_hover);
}

void kesl_paint_tab_pictures(kesl_button_picture_set& pictures, int width, int height,
                             const kesl_button_theme& theme, const kesl_glyph_table& font,
                             const char* label) {
  struct tab_look {
    kesl_color fill, label, outline;
  };
  const kesl_color grey{128, 128, 128};
  const tab_look current{theme.colors[1], theme.colors[2], white};
  const tab_look unseen{theme.colors[14], {255, 0, 0}, grey};
  const tab_look other{theme.colors[14], {192, 192, 192}, grey};
  // Slot order of kesl_button_picture: both normal slots show the current tab, both pressed slots
  // the unseen tab, the disabled slot the other tabs.
  const tab_look looks[5] = {current, current, unseen, unseen, other};
  for (int i = 0; i < 5; ++i) {
    kesl_bitmap& picture = pictures[i];
    picture.Create(std::max(width, 1), std::max(height, 1));
    const int w = picture.GetWidth();
    picture.Clear(looks[i].fill);
    // The label is drawn before the outline so the outline stays on top.
    kesl_draw_button_label(picture, font, label, looks[i].label);
    // The bottom edge is left open; the two outline pixels in row 1 and the black pixels at the
    // top corners round the upper corners.
    picture.DrawEdges(KESL_EDGE_LEFT | KESL_EDGE_RIGHT | KESL_EDGE_TOP, &looks[i].outline, &looks[i].outline);
    picture.SetPixel(2, 1, looks[i].outline);
    picture.SetPixel(w - 3, 1, looks[i].outline);
    picture.SetPixel(0, 0, black);
    picture.SetPixel(w - 1, 0, black);
  }
}

void kesl_paint_paging_pictures(kesl_button_picture_set& pictures, int width, int height,
                                const kesl_button_theme& theme) {
  const kesl_color light_grey{192, 192, 192};
  for (int i = 0; i < 5; ++i) {
    kesl_bitmap& picture = pictures[i];
    picture.Create(std::max(width, 1), std::max(height, 1));
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // Only the two normal slots show the first page; pressed and disabled show the second.
    const bool first_page = i == KESL_PICTURE_NORMAL || i == KESL_PICTURE_NORMAL_HOVER;
    picture.Clear(theme.colors[first_page ? 1 : 14]);
    const kesl_color line = first_page ? white : light_grey;
    picture.DrawFrame(line);
    // The first page draws its diagonal from top-left to bottom-right, the second from bottom-left
    // to top-right, both three pixels in from the edges.
    if (first_page)
      picture.DrawLine(3, 3, w - 4, h - 4, line);
    else
      picture.DrawLine(3, h - 4, w - 4, 3, line);
  }
}

void kesl_paint_tab_panel_area(kesl_bitmap& bitmap, bool framed, int opening_x, int opening_width) {
  bitmap.Clear(black);
  if (framed) bitmap.DrawEdges(KESL_EDGE_LEFT | KESL_EDGE_RIGHT | KESL_EDGE_TOP | KESL_EDGE_BOTTOM, &white);
  if (opening_width <= 0) return;
  // Keeps one pixel of the frame at each side, e.g. opening_x 10 and width 40 clear columns 11 to
  // 48; a width of 1 or 2 clears nothing.
  const int from = opening_x + 1, to = opening_x + opening_width - 2;
  if (from <= to) bitmap.DrawLine(from, 0, to, 0, black);
}
