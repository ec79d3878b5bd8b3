/*
 * Holds the nine background themes and the button themes tinted from them as function-local
 * statics, tracks the current one of each, and paints the current background. Background lookups
 * hand out mutable entries, so the current style lives in the theme entry itself, and switching
 * colour copies it over. Button themes are built once on first use from the background table by
 * index, so both tables share codes and order. Only a button theme change calls the registered
 * listener.
 */
#include "widgets/themes.h"

#include <algorithm>
#include <array>

#include "core/log.h"

namespace {

std::array<kesl_background_theme, 9>& background_themes() {
  // Each entry: name, code, the three shades a, b and c passed to kesl_paint_background_style, and
  // the starting style.
  static std::array<kesl_background_theme, 9> themes = {{
      {"yellow", KESL_THEME_YELLOW, {80, 80, 0}, {56, 56, 0}, {32, 32, 0}, KESL_BG_NONE},
      {"blue", KESL_THEME_BLUE, {0, 0, 96}, {0, 0, 64}, {0, 0, 32}, KESL_BG_NONE},
      {"red", KESL_THEME_RED, {80, 0, 0}, {56, 0, 0}, {32, 0, 0}, KESL_BG_NONE},
      {"brown", KESL_THEME_BROWN, {80, 32, 16}, {56, 24, 16}, {32, 16, 8}, KESL_BG_NONE},
      {"ygreen", KESL_THEME_YGREEN, {48, 80, 0}, {32, 56, 0}, {16, 32, 0}, KESL_BG_NONE},
      {"green", KESL_THEME_GREEN, {0, 80, 0}, {0, 48, 0}, {0, 32, 0}, KESL_BG_NONE},
      {"cyan", KESL_THEME_CYAN, {0, 56, 80}, {0, 40, 64}, {0, 24, 48}, KESL_BG_NONE},
      {"purple", KESL_THEME_PURPLE, {80, 0, 80}, {56, 0, 56}, {32, 0, 32}, KESL_BG_NONE},
      {"grey", KESL_THEME_GREY, {64, 64, 64}, {32, 32, 32}, {16, 16, 16}, KESL_BG_NONE},
  }};
  return themes;
}

kesl_background_theme* find_background(int code) {
  for (kesl_background_theme& theme : background_themes())
    if (theme.code == code) return &theme;
  return nullptr;
}

kesl_background_theme*& current_background() {
  // Set on first call; grey is in the table, so this starts non-null.
  static kesl_background_theme* current = find_background(KESL_THEME_GREY);
  return current;
}

// The grey button theme; every other theme tints it towards its hue.
constexpr kesl_color grey_button_colors[kesl_button_theme_colors] = {
    {192, 192, 192}, {80, 80, 80},    {255, 255, 255}, {128, 128, 128}, {64, 64, 64},
    {255, 255, 255}, {48, 48, 48},    {255, 255, 255}, {128, 128, 128}, {64, 64, 64},
    {255, 255, 255}, {64, 64, 64},    {32, 32, 32},    {192, 192, 192}, {48, 48, 48},
    {255, 255, 255}, {96, 96, 96},    {32, 32, 32},    {255, 255, 255}, {32, 32, 32},
    {96, 96, 96}};

// Keeps white labels white for legibility; every other grey level v keeps
// half of itself and takes the other half in the hue's proportions, so fills
// and frames read as the theme's colour at the same brightness order as grey.
kesl_button_theme tinted_button_theme(const kesl_background_theme& background) {
  kesl_button_theme theme{background.name, background.code, {}};
  const kesl_color hue = background.a;
  // The 1 keeps the divisor positive for an all-zero hue.
  const int strongest = std::max({hue.r, hue.g, hue.b, 1});
  for (int i = 0; i < kesl_button_theme_colors; ++i) {
    const kesl_color grey = grey_button_colors[i];
    // The grey theme is copied unchanged.
    if (background.code == KESL_THEME_GREY || grey == kesl_color{255, 255, 255}) {
      theme.colors[i] = grey;
      continue;
    }
    // Half the grey level plus half of it scaled by this channel's share of the strongest; e.g.
    // purple hue (80,0,80) turns grey 128 into (128,64,128).
    auto tint = [&](int32_t level, int32_t share) { return level / 2 + level * share / strongest / 2; };
    theme.colors[i] = {tint(grey.r, hue.r), tint(grey.g, hue.g), tint(grey.b, hue.b)};
  }
  return theme;
}

std::array<kesl_button_theme, 9>& button_themes() {
  static std::array<kesl_button_theme, 9> themes = [] {
    std::array<kesl_button_theme, 9> made{};
    // Button theme i is tinted from background theme i.
    for (size_t i = 0; i < made.size(); ++i) made[i] = tinted_button_theme(background_themes()[i]);
    return made;
  }();
  return themes;
}

const kesl_button_theme*& current_button() {
  static const kesl_button_theme* current = kesl_find_button_theme(KESL_THEME_GREY);
  return current;
}

void (*theme_change_listener)() = nullptr;

}  // namespace

const kesl_background_theme* kesl_find_background_theme(int code) { return find_background(code); }

const kesl_background_theme& kesl_current_background_theme() { return *current_background(); }

void set_background_theme_color(int code) {
  kesl_background_theme* next = find_background(code);
  if (!next) {
    kesl_log_at(2, "Error in set_background_theme_color() - null theme for index %d.\n", code);
    // Unknown codes are logged at level 2 and fall back to blue; button themes fall back to grey
    // instead.
    next = find_background(KESL_THEME_BLUE);
  }
  // The style moves to the new entry, so switching colour keeps the pattern.
  next->style = current_background()->style;
  current_background() = next;
}

// Writes into the current table entry, which set_background_theme_color later copies to the next
// theme.
void set_background_style(int style) { current_background()->style = style; }

const kesl_button_theme* kesl_find_button_theme(int code) {
  for (const kesl_button_theme& theme : button_themes())
    if (theme.code == code) return &theme;
  return nullptr;
}

const kesl_button_theme& kesl_current_button_theme() { return *current_button(); }

void set_button_theme_color(int code) {
  const kesl_button_theme* next = kesl_find_button_theme(code);
  if (!next) {
    kesl_log_at(2, "Error in set_button_theme_color() - null theme for index %d.\n", code);
    next = kesl_find_button_theme(KESL_THEME_GREY);
  }
  current_button() = next;
  // Only button changes notify; background changes never call the listener.
  if (theme_change_listener) theme_change_listener();
}

void kesl_set_theme_change_listener(void (*listener)()) { theme_change_listener = listener; }

void paint_background(kesl_bitmap& bitmap) {
  const kesl_background_theme& theme = kesl_current_background_theme();
  // Paints with the current theme's style and three shades.
  kesl_paint_background_style(bitmap, theme.style, theme.a, theme.b, theme.c);
}
