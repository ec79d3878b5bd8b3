#pragma once
// Colour themes: the background theme behind the main window (three colours
// and a procedural style) and the button theme that buttons, tabs and framed
// widgets take their colours from. Both exist for the nine colour codes
// below; the records are made on first use and live for the process.

#include "widgets/bitmap.h"
#include "widgets/color.h"

enum kesl_theme_code : int {
  KESL_THEME_YELLOW = 0,
  KESL_THEME_BLUE = 1,
  KESL_THEME_RED = 2,
  KESL_THEME_BROWN = 40,
  KESL_THEME_YGREEN = 50,
  KESL_THEME_GREEN = 60,
  KESL_THEME_CYAN = 70,
  KESL_THEME_PURPLE = 80,
  KESL_THEME_GREY = 90,
};

enum kesl_background_style : int {
  KESL_BG_NONE = 0,
  KESL_BG_SOLID = 1,
  KESL_BG_MAZE1 = 2,
  KESL_BG_MAZE2 = 3,
  KESL_BG_BUBBLES = 4,
  KESL_BG_MAZE3 = 5,
};

struct kesl_background_theme {
  const char* name;
  int code;
  kesl_color a;
  kesl_color b;
  kesl_color c;
  int style;
};

// Number of colours of a button theme; their roles by index are those of the
// button widgets (0 frame of framed widgets, 1 normal fill, 2 normal label, ...).
constexpr int kesl_button_theme_colors = 21;

struct kesl_button_theme {
  const char* name;
  int code;
  kesl_color colors[kesl_button_theme_colors];
};

// Makes the background record with that code current, keeping the current
// style. An unknown code logs an error at debug level 2 and selects "blue".
void set_background_theme_color(int code);
// Stores the style in the current background record.
void set_background_style(int style);
const kesl_background_theme& kesl_current_background_theme();
// The record of a code, or null when the code is not a theme.
const kesl_background_theme* kesl_find_background_theme(int code);

// Selects the button theme of that code (an unknown code logs an error at
// debug level 2 and selects "grey"), then tells the theme-change listener.
void set_button_theme_color(int code);
const kesl_button_theme& kesl_current_button_theme();
const kesl_button_theme* kesl_find_button_theme(int code);

// Called after every button theme selection; the window layer installs the
// broadcast to all embedded windows here. Null removes it.
void kesl_set_theme_change_listener(void (*listener)());

// Paints the current background style in the current background colours.
void paint_background(kesl_bitmap& bitmap);
// Paints one style in the given colours; an unknown style paints black.
void kesl_paint_background_style(kesl_bitmap& bitmap, int style, const kesl_color& a,
                                 const kesl_color& b, const kesl_color& c);
