/*
 * Implements the ANSI display windows. The base display passes kesl_ansi_text's output straight to
 * the text control, and debug_fill floods it with random coloured words. tessel_ansi_window sends
 * address clicks, middle clicks and scroll-lock changes to whichever hooks are set, and to the
 * text control's own handling otherwise; the main display runs its docked layout after each
 * resize.
 */
#include "display/wx/ansi_display.h"

#include <wx/string.h>

#include <cstdio>
#include <string>

#include "core/log.h"
#include "core/random.h"

kesl_ansi_display::kesl_ansi_display(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                     const wxSize& size)
    : kesl_textctrl(parent, id, position, size) {
  set_frame_enabled(true);
  set_frame_only_when_locked(false);
  reset_attributes();
}

void kesl_ansi_display::debug_fill() {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz";
  long long characters = 0;
  std::string word;
  for (int line = 0; line < 20000; ++line) {
    const int words = Random::rnd(50);
    for (int w = 0; w < words; ++w) {
      const int length = Random::rnd(10);
      const kesl_color foreground(Random::rnd(256) - 1, Random::rnd(256) - 1, Random::rnd(256) - 1);
      const kesl_color background(Random::rnd(256) - 1, Random::rnd(256) - 1, Random::rnd(256) - 1);
      set_text_colors(foreground, background);
      // length 3 gives "dcb": from the (length + 1)-th letter down to the second.
      word.clear();
      for (int k = length; k >= 1; --k) word += alphabet[k];
      word += ' ';
      append_text(word.c_str());
      characters += static_cast<long long>(word.size());
    }
    append_text("\n");
    characters += 1;
  }
  char summary[96];
  // The count is narrowed to int for printing; 1,234,567 characters print as "1234567 characters
  // written (1234 kb)".
  std::snprintf(summary, sizeof summary, "%d characters written (%d kb).\n",
                static_cast<int>(characters), static_cast<int>(characters / 1000));
  append_text(summary);
  kesl_log_at(2, "size of kesl_textctrl_chunk        %5d\n", static_cast<int>(sizeof(kesl_textctrl_chunk)));
  kesl_log_at(2, "size of kesl_textctrl_render_line  %5d\n",
              static_cast<int>(sizeof(kesl_textctrl_render_line)));
  kesl_log_at(2, "size of wxString                   %5d\n", static_cast<int>(sizeof(wxString)));
  kesl_log_at(2, "size of kesl_render_list           %5d\n", static_cast<int>(sizeof(kesl_render_list)));
  kesl_log_at(2, "entries in render list   %8d\n", static_cast<int>(render_list_count()));
}

void tessel_ansi_window::handle_url_click(const char* url) {
  // A null address goes to the base handler even when the hook is set.
  if (url && hooks_.open_url) {
    hooks_.open_url(url);
    return;
  }
  kesl_ansi_display::handle_url_click(url);
}

void tessel_ansi_window::handle_middle_mouse_click() {
  if (hooks_.paste_clipboard) {
    hooks_.paste_clipboard();
    return;
  }
  kesl_ansi_display::handle_middle_mouse_click();
}

void tessel_ansi_window::notify_scroll_lock_change() {
  if (hooks_.scroll_lock_changed) {
    hooks_.scroll_lock_changed();
    return;
  }
  kesl_ansi_display::notify_scroll_lock_change();
}

void kesl_main_ansi_display::resized(bool size_changed) {
  // The base class handles the resize first; the docked layout then runs on every call, whether or
  // not the size changed.
  tessel_ansi_window::resized(size_changed);
  if (docked_layout_) docked_layout_();
}
