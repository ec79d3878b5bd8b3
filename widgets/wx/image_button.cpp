/*
 * kesl_image_button tracks its state and hover from mouse events, repaints only on visible change,
 * and renders the picture that kesl_button_picture_for chooses. A click leaves as a wxEVT_BUTTON
 * command event after the state update. kesl_button fills the picture set from its label, light
 * and font and paints it again on every setter, resize, font or theme change.
 */
#include "widgets/wx/image_button.h"

#include <wx/event.h>

#include <cstring>

#include "widgets/themes.h"
#include "widgets/wx/font.h"

kesl_image_button::kesl_image_button(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                     const wxSize& size)
    : kesl_embedded_window(parent, id, "image button", position, size, wxBORDER_NONE) {
  // Every mouse event type goes to the virtual handle_mouse, so subclasses can replace the whole
  // behaviour.
  for (const wxEventTypeTag<wxMouseEvent>& type :
       {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
        wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,
        wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, wxEVT_AUX2_DCLICK, wxEVT_MOTION,
        wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL}) {
    Bind(type, &kesl_image_button::handle_mouse, this);
  }
}

void kesl_image_button::set_state(int state) {
  state_ = state;
  refresh();
}

void kesl_image_button::set_enabled(bool on) {
  // Hover is forgotten, so a re-enabled button shows its plain picture until the pointer enters
  // again.
  hover_ = false;
  state_ = on ? KESL_BUTTON_NORMAL : KESL_BUTTON_DISABLED;
  refresh();
}

void kesl_image_button::set_normal_hover_picture(const kesl_bitmap& picture) {
  // Marks the hover picture as present, which lets the picture choice use it.
  hover_pictures_ = true;
  set_picture(KESL_PICTURE_NORMAL_HOVER, picture);
}

void kesl_image_button::set_picture(kesl_button_picture which, const kesl_bitmap& picture) {
  pictures_[which] = picture;
  refresh();
}

void kesl_image_button::take_pictures(kesl_button_picture_set&& pictures) {
  pictures_ = std::move(pictures);
  hover_pictures_ = true;
  refresh();
}

bool kesl_image_button::Show(bool show) {
  hover_ = false;
  return kesl_embedded_window::Show(show);
}

void kesl_image_button::render(kesl_bitmap& bitmap) {
  // Black shows wherever the picture is smaller than the window.
  bitmap.Clear({0, 0, 0});
  bitmap.DrawBitmapIgnoreAlpha(pictures_[kesl_button_picture_for(state_, hover_pictures_, hover_)], 0, 0);
}

void kesl_image_button::send_click() {
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  // Handlers use the event object to tell this button's clicks from others passing through.
  click.SetEventObject(this);
  // Command events travel from here up through the parents.
  ProcessWindowEvent(click);
}

void kesl_image_button::handle_mouse(wxMouseEvent& event) {
  // A disabled button ignores the mouse entirely, hover included.
  if (state_ == KESL_BUTTON_DISABLED) return;
  const int old_state = state_;
  const bool old_hover = hover_;
  const bool leaving = event.Leaving();
  if (leaving) hover_ = false;
  if (event.Entering()) hover_ = true;
  bool clicked = false;
  if (toggle_) {
    // A toggle flips between pressed and normal on any button down, and leaving does not release
    // it.
    if (event.ButtonDown()) {
      state_ = state_ == KESL_BUTTON_PRESSED ? KESL_BUTTON_NORMAL : KESL_BUTTON_PRESSED;
      clicked = true;
    }
  } else {
    // A plain button releases when the pointer leaves; left down presses and clicks, and left up
    // only releases.
    if (leaving) state_ = KESL_BUTTON_NORMAL;
    if (event.LeftDown()) {
      state_ = KESL_BUTTON_PRESSED;
      clicked = true;
    } else if (event.LeftUp()) {
      state_ = KESL_BUTTON_NORMAL;
    }
  }
  // Repaints only when the state or the hover changed.
  if (state_ != old_state || hover_ != old_hover) refresh();
  // Last: a click handler may destroy or reconfigure the button.
  if (clicked) send_click();
}

kesl_button::kesl_button(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : kesl_image_button(parent, id, position, size) {
  // Subclasses paint their own looks once they are complete.
  kesl_button::rebuild_images();
}

void kesl_button::set_label(const char* text) {
  // strnlen stops at the first nul or at 399 bytes, so a 500-byte label keeps its first 399.
  label_.assign(text ? text : "", text ? strnlen(text, max_label) : 0);
  rebuild_images();
}

void kesl_button::set_lit(bool on) {
  lit_ = on;
  rebuild_images();
}

void kesl_button::set_font(const kesl_glyph_table* font) {
  font_ = font;
  rebuild_images();
}

const kesl_glyph_table& kesl_button::font() const { return font_ ? *font_ : kesl_interface_font(); }

void kesl_button::rebuild_images() {
  const wxSize client = GetClientSize();
  kesl_button_picture_set pictures;
  // The toggle flag and the light go to the painter together, so each combination gets its own
  // look.
  kesl_paint_button_pictures(pictures, client.GetWidth(), client.GetHeight(), kesl_current_button_theme(),
                             font(), label_.c_str(), {is_toggle(), lit_});
  take_pictures(std::move(pictures));
}

void kesl_button::resized(bool size_changed) {
  if (size_changed) rebuild_images();
}
