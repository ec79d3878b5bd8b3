#pragma once
// The find line: a native text field laid over the top of a text view that
// searches the view's scrollback as the player types. The newest match is
// found first; Enter or Up steps to older matches, Shift-Enter or Down to
// newer ones. Every match on screen is highlighted, the current one in its
// own colour, and the view is locked on it, as scrolling back locks it.
// Text that arrives meanwhile is searched too. Escape closes the line and
// the view follows the newest text again.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <wx/panel.h>

#include "display/scrollback_search.h"
#include "display/source_lines.h"
#include "display/text_highlights.h"

class wxKeyEvent;
class wxSizeEvent;
class wxStaticText;
class wxTextCtrl;
class kesl_textctrl;

class kesl_find_line : public wxPanel {
 public:
  struct hooks {
    // A match became current, with its whole source line.
    std::function<void(std::string_view line)> found;
    // A step found nothing; the notice is what the line shows beside the field.
    std::function<void(const std::string& notice)> not_found;
    // The line closed: the focus goes back to where the player types.
    std::function<void()> closed;
  };

  static constexpr const char* not_found_notice = "Not found.";
  static constexpr const char* no_more_notice = "No more matches.";

  explicit kesl_find_line(kesl_textctrl& view);
  ~kesl_find_line() override;
  kesl_find_line(const kesl_find_line&) = delete;
  kesl_find_line& operator=(const kesl_find_line&) = delete;

  void set_hooks(hooks hooks) { hooks_ = std::move(hooks); }

  // Shows the line with the keyboard focus in its field. A non-empty text
  // replaces the field's text and is searched at once. Until the line
  // closes, each search starts at `origin_line`: older matches first, from
  // the line before it.
  void open(const std::string& text = {}, size_t origin_line = kesl_scrollback_search::end_of_scrollback);
  void close();
  bool is_open() const { return IsShown(); }

  // Older and newer matches; false when there is none (the current match stays).
  bool previous();
  bool next();

  const kesl_scrollback_search& search() const { return search_; }
  wxTextCtrl* field() const { return field_; }
  // What the line shows beside the field ("" while there is nothing to say).
  std::string notice() const;

 private:
  void place();
  void text_changed();
  void on_key(wxKeyEvent& event);
  void on_view_size(wxSizeEvent& event);
  bool show(const std::optional<kesl_search_match>& match, const char* none_notice);
  void set_notice(const std::string& text);

  kesl_textctrl& view_;
  kesl_text_model_lines lines_;
  kesl_scrollback_search search_;
  size_t origin_ = kesl_scrollback_search::end_of_scrollback;
  kesl_search_highlighter highlighter_;
  wxStaticText* label_ = nullptr;
  wxTextCtrl* field_ = nullptr;
  wxStaticText* notice_ = nullptr;
  hooks hooks_;
  // Set while open() fills the field, so the text event does not search twice.
  bool filling_ = false;
  // False once the view is being destroyed.
  bool view_alive_ = true;
};
