/*
 * Implements the command line: a native multi-line text field whose key, wheel and paste events go
 * first to logic_, which edits the field back through this class. In hidden input, used for
 * passwords, text is drawn in the background colour, and mouse selection, the context menu, copy,
 * cut and keys not known to be harmless are kept from the native control. kesl_input_window frames
 * the field, keeps its size and font in step and flashes its border from a tick timer.
 */
#include "display/wx/command_line_input.h"

#include <algorithm>
#include <cctype>

#include <wx/clipbrd.h>
#include <wx/event.h>

#include "core/log.h"
#include "core/tick_timer.h"
#include "display/wx/accessible_name.h"
#include "display/wx/clipboard.h"
#include "widgets/wx/font.h"

namespace {

wxColour to_wx(const kesl_color& c) {
  return wxColour(static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g), static_cast<unsigned char>(c.b));
}

}  // namespace

kesl_command_line_input::kesl_command_line_input(wxWindow* parent, wxWindowID id, const wxString& name,
                                                 int history_size)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_RICH2 | wxBORDER_NONE | wxTE_NOHIDESEL, wxDefaultValidator, name),
      logic_(history_size),
      font_(kesl_text_font()) {
  kesl_set_accessible_name(this, accessible_label);
  apply_normal_style();
  Bind(wxEVT_KEY_DOWN, &kesl_command_line_input::handle_key_down, this);
  Bind(wxEVT_KEY_UP, &kesl_command_line_input::handle_key_up, this);
  Bind(wxEVT_MOUSEWHEEL, &kesl_command_line_input::handle_wheel, this);
  Bind(wxEVT_LEFT_DOWN, &kesl_command_line_input::handle_mouse_selection, this);
  Bind(wxEVT_LEFT_DCLICK, &kesl_command_line_input::handle_mouse_selection, this);
  Bind(wxEVT_MOTION, &kesl_command_line_input::handle_mouse_selection, this);
  // The right button opens the native menu, whose "Select All" and "Copy"
  // work on their own.
  Bind(wxEVT_RIGHT_DOWN, &kesl_command_line_input::handle_mouse_selection, this);
  Bind(wxEVT_RIGHT_DCLICK, &kesl_command_line_input::handle_mouse_selection, this);
  Bind(wxEVT_CONTEXT_MENU, &kesl_command_line_input::on_context_menu, this);
  Bind(wxEVT_TEXT_PASTE, &kesl_command_line_input::on_paste, this);
  Bind(wxEVT_TEXT_COPY, &kesl_command_line_input::on_copy_or_cut, this);
  Bind(wxEVT_TEXT_CUT, &kesl_command_line_input::on_copy_or_cut, this);
}

kesl_key_press kesl_command_line_input::translate_key(const wxKeyEvent& event) {
  kesl_key_press key;
  const int code = event.GetKeyCode();
  key.raw = code;
  key.ctrl = event.ControlDown() || event.MetaDown() || event.RawControlDown();
  key.alt = event.AltDown();
  key.shift = event.ShiftDown();
  switch (code) {
    case WXK_BACK: key.code = kesl_key_code::backspace; break;
    case WXK_RETURN: key.code = kesl_key_code::enter; break;
    case WXK_NUMPAD_ENTER: key.code = kesl_key_code::keypad_enter; break;
    case WXK_ESCAPE: key.code = kesl_key_code::escape; break;
    case WXK_LEFT: key.code = kesl_key_code::left; break;
    case WXK_RIGHT: key.code = kesl_key_code::right; break;
    case WXK_UP: key.code = kesl_key_code::up; break;
    case WXK_DOWN: key.code = kesl_key_code::down; break;
    case WXK_HOME: key.code = kesl_key_code::home; break;
    case WXK_END: key.code = kesl_key_code::end; break;
    case WXK_PAGEUP: key.code = kesl_key_code::page_up; break;
    case WXK_PAGEDOWN: key.code = kesl_key_code::page_down; break;
    case WXK_NUMPAD_HOME: key.code = kesl_key_code::keypad_home; break;
    case WXK_NUMPAD_UP: key.code = kesl_key_code::keypad_up; break;
    case WXK_NUMPAD_PAGEUP: key.code = kesl_key_code::keypad_page_up; break;
    case WXK_NUMPAD_LEFT: key.code = kesl_key_code::keypad_left; break;
    case WXK_NUMPAD_RIGHT: key.code = kesl_key_code::keypad_right; break;
    case WXK_NUMPAD_END: key.code = kesl_key_code::keypad_end; break;
    case WXK_NUMPAD_DOWN: key.code = kesl_key_code::keypad_down; break;
    case WXK_NUMPAD_PAGEDOWN: key.code = kesl_key_code::keypad_page_down; break;
    case WXK_NUMPAD_BEGIN:
    case WXK_CLEAR: key.code = kesl_key_code::keypad_begin; break;
    case WXK_NUMPAD_SUBTRACT: key.code = kesl_key_code::keypad_minus; break;
    case WXK_NUMPAD_ADD: key.code = kesl_key_code::keypad_plus; break;
    case WXK_SHIFT:
    case WXK_ALT:
    case WXK_CONTROL:
    case WXK_WINDOWS_LEFT:
    case WXK_WINDOWS_RIGHT:
    case WXK_WINDOWS_MENU: key.code = kesl_key_code::modifier; break;
    default:
      if (code >= WXK_F1 && code <= WXK_F12) {
        key.code = kesl_key_code::function;
        // Function keys are numbered from 1: F1 gives 1, F12 gives 12.
        key.character = code - WXK_F1 + 1;
      } else if (code >= 32 && code <= 126) {
        key.code = kesl_key_code::character;
        // Letters are upper-cased, so 'a' and 'A' give the same character and Shift is read from
        // key.shift alone.
        key.character = std::toupper(code);
      }
      break;
  }
  return key;
}

namespace {

bool types_a_character(const wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  // With no key code, the event counts when its Unicode character is 32 or above.
  if (code == WXK_NONE) return event.GetUnicodeKey() >= 32;
  // Codes 32 to 126 and those between 128 and WXK_START count; 127 and the special keys from
  // WXK_START on do not.
  return (code >= 32 && code < 127) || (code > 127 && code < WXK_START);
}

// Keys the native control may have while input is hidden: typing, erasing,
// moving the caret and pasting. The toolkit binds many more (select-all on
// Control-A and Control-/, Shift with any movement, copy and cut, the
// context menu key), and the desktop's key theme may add others, so
// everything not known to be harmless stays away from it.
bool harmless_while_hidden(const wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  if (code == WXK_MENU || code == WXK_WINDOWS_MENU) return false;
  const bool ctrl = event.ControlDown() || event.RawControlDown() || event.MetaDown();
  const bool shift = event.ShiftDown();
  if (ctrl) {
    // Control-V pastes; with Shift added it is refused.
    if (code == 'V' || code == 'v') return !shift;
    switch (code) {
      case WXK_LEFT:
      case WXK_RIGHT:
      case WXK_BACK:
      case WXK_DELETE:
        // Control with arrows, Backspace or Delete moves or erases by word and selects nothing;
        // Shift would turn the move into a selection.
        return !shift;
      default:
        return false;
    }
  }
  // Shift-Backspace still erases (capital letters are typed with Shift held);
  // Shift-Insert pastes.
  if (shift) return types_a_character(event) || code == WXK_BACK || code == WXK_INSERT;
  return true;
}

}  // namespace

// While input is hidden nothing can be selected: on the desktop a selection
// is itself a clipboard (the primary selection), and a password must never
// reach one.
void kesl_command_line_input::handle_key_down(wxKeyEvent& event) {
  // The logic sees each key first; a key it consumes never reaches the native control.
  if (logic_.key_down(translate_key(event), *this, *this)) return;
  // Not calling Skip drops the event, so the native control never acts on the key.
  if (logic_.hidden_input() && !harmless_while_hidden(event)) return;
  event.Skip();
}

void kesl_command_line_input::handle_mouse_selection(wxMouseEvent& event) {
  if (!logic_.hidden_input()) {
    event.Skip();
    return;
  }
  // A click still focuses the field but cannot place the caret or start a selection, since the
  // event is not skipped.
  if (event.ButtonDown()) SetFocus();
}

void kesl_command_line_input::handle_key_up(wxKeyEvent& event) {
  logic_.key_up();
  event.Skip();
}

void kesl_command_line_input::handle_wheel(wxMouseEvent& event) {
  // Sideways scrolling is the native control's own.
  if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL ||
      !logic_.wheel(event.GetWheelRotation(), event.GetWheelDelta(), *this))
    event.Skip();
}

void kesl_command_line_input::clear_input() { set_text(std::wstring()); }

void kesl_command_line_input::set_hidden_input() { logic_.set_hidden_input(*this); }
void kesl_command_line_input::set_normal_input() { logic_.set_normal_input(*this); }

void kesl_command_line_input::set_input_font(const wxFont& font) {
  font_ = font;
  // The style in force is applied again so the new font carries the current colours.
  if (logic_.hidden_input())
    apply_hidden_style();
  else
    apply_normal_style();
}

void kesl_command_line_input::manual_clipboard_paste() {
  kesl_log_at(2, "kesl_command_line_input::manual_clipboard_paste()\n");
  std::string text;
  if (!get_clipboard_data(&text)) return;
  // Pasted text goes through the logic rather than the native control; a clipboard that cannot be
  // opened pastes nothing.
  logic_.paste(*this, text);
}

void kesl_command_line_input::on_paste(wxClipboardTextEvent&) {
  kesl_log_at(2, "kesl_command_line_input::pasteEvent()\n");
  // The event is not skipped, so the native paste never runs and only the clipboard's converted
  // ASCII text is inserted.
  manual_clipboard_paste();
}

void kesl_command_line_input::on_context_menu(wxContextMenuEvent& event) {
  // In hidden input the native menu, with its Select All and Copy, never opens.
  if (!logic_.hidden_input()) event.Skip();
}

// A password never reaches the clipboard, whichever way the copy was asked for.
void kesl_command_line_input::on_copy_or_cut(wxClipboardTextEvent& event) {
  if (!logic_.hidden_input()) event.Skip();
}

bool kesl_command_line_input::copy_selection() {
  long from = 0;
  long to = 0;
  if (logic_.hidden_input() || !selection(&from, &to)) return false;
  const long caret_was = caret();
  const std::string ascii = kesl_input_text_to_ascii(text().substr(static_cast<size_t>(from),
                                                                   static_cast<size_t>(to - from)));
  const bool copied = set_clipboard_data(ascii.c_str());
  // set_caret also collapses the selection to the caret, so after a copy nothing is left selected.
  set_caret(caret_was);
  return copied;
}

std::wstring kesl_command_line_input::text() const { return GetValue().ToStdWstring(); }

void kesl_command_line_input::set_text(const std::wstring& text) {
  // ChangeValue, unlike SetValue, sends no text event, so text set by the logic triggers no
  // handler.
  ChangeValue(wxString(text));
  SetInsertionPointEnd();
  // Text put in afresh is styled again in the background colour, so nothing shows in hidden input.
  if (logic_.hidden_input()) apply_hidden_style();
}

long kesl_command_line_input::caret() const { return GetInsertionPoint(); }

void kesl_command_line_input::set_caret(long position) {
  // Example: on a 10-character field, -5 becomes 0 and 99 becomes 10.
  position = std::clamp(position, 0L, GetLastPosition());
  SetSelection(position, position);
  SetInsertionPoint(position);
}

bool kesl_command_line_input::selection(long* from, long* to) const {
  GetSelection(from, to);
  return *to > *from;
}

void kesl_command_line_input::select_all() { SetSelection(-1, -1); }

void kesl_command_line_input::insert(const std::wstring& text) {
  long from = 0;
  long to = 0;
  if (selection(&from, &to))
    Replace(from, to, wxString(text));
  else
    WriteText(wxString(text));
}

void kesl_command_line_input::apply_style(const kesl_color& foreground, const kesl_color& background) {
  const wxTextAttr style(to_wx(foreground), to_wx(background), font_);
  SetBackgroundColour(to_wx(background));
  SetForegroundColour(to_wx(foreground));
  SetFont(font_);
  SetDefaultStyle(style);
  // The colours go on the window, on the default style for new text and on every existing
  // character, so old and new text match.
  SetStyle(0, GetLastPosition(), style);
}

void kesl_command_line_input::apply_normal_style() { apply_style(text_color_, background_color_); }

// Text in the background colour on the background keeps typed characters invisible.
void kesl_command_line_input::apply_hidden_style() { apply_style(background_color_, background_color_); }

kesl_input_window::kesl_input_window(wxWindow* parent, wxWindowID id, const wxString& name,
                                     kesl_command_line_input* (*make_editor)(wxWindow*, const wxString&, int))
    : kesl_embedded_window(parent, id, name) {
  const wxString editor_name = name + " input window";
  editor_ = make_editor ? make_editor(this, editor_name, history_size)
                        : new kesl_command_line_input(this, wxID_ANY, editor_name, history_size);
  // Up while disconnected offers "connect".
  kesl_command_history_set& histories = editor_->histories();
  const std::string current = histories.current().name();
  // The slot is set in the "disconnected" history, then the history that was current is selected
  // again, so the switch leaves no trace.
  histories.set_history("disconnected");
  histories.current().set_slot(2, L"connect");
  histories.set_history(current.c_str());
  // The timer is made once here and stays idle until start_flash; the destructor removes it.
  flash_timer_ = kesl_tick_timers().create(&kesl_input_window::on_flash_tick, this);
}

kesl_input_window::~kesl_input_window() {
  if (flash_timer_) kesl_tick_timers().destroy(flash_timer_);
}

void kesl_input_window::resized(bool) {
  int width = 0;
  int height = 0;
  GetClientSize(&width, &height);
  // The editor sits 2 pixels in from each side and 1 from top and bottom, never below 1 by 1: a
  // 300 by 24 client gives a 296 by 22 editor at (2, 1).
  editor_->SetSize(2, 1, std::max(1, width - 4), std::max(1, height - 2));
}

void kesl_input_window::render(kesl_bitmap& bitmap) {
  bitmap.Clear(kesl_color(0, 0, 0));
  const int all = KESL_EDGE_TOP | KESL_EDGE_RIGHT | KESL_EDGE_BOTTOM | KESL_EDGE_LEFT;
  if (flash_state_ == 1) {
    const kesl_color white(255, 255, 255);
    bitmap.DrawEdges(all, &white, &white);
  } else if (flash_state_ == 2) {
    const kesl_color black(0, 0, 0);
    bitmap.DrawEdges(all, &black, &black);
  } else {
    bitmap.DrawEdges(all);
  }
}

void kesl_input_window::text_font_changed() { editor_->set_input_font(kesl_text_font()); }

void kesl_input_window::start_flash() { kesl_tick_timers().start(flash_timer_, flash_fires, flash_period_ms); }

void kesl_input_window::on_flash_tick(void* self, tick_timer* timer) {
  auto* window = static_cast<kesl_input_window*>(self);
  // Even fire counts paint white and odd ones black; the fire whose count reaches flash_fires - 1
  // puts the border back to normal.
  const bool last = timer->fire_count >= flash_fires - 1;
  window->flash_state_ = last ? 0 : (timer->fire_count % 2 == 0 ? 1 : 2);
  window->refresh();
}
