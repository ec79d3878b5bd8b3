#pragma once
// Buttons drawn by the client itself. kesl_image_button shows one of five
// pictures by its state and the pointer, and sends the toolkit's button
// click when it goes down (not when it comes up); kesl_button paints those
// pictures from its label in the current button theme and paints them again
// whenever size, label, light, interface font or theme change.

#include <string>

#include "widgets/button_pictures.h"
#include "widgets/wx/embedded_window.h"

class wxMouseEvent;
class kesl_glyph_table;

class kesl_image_button : public kesl_embedded_window {
 public:
  explicit kesl_image_button(wxWindow* parent, wxWindowID id = wxID_ANY,
                             const wxPoint& position = wxDefaultPosition,
                             const wxSize& size = wxSize(20, 20));

  // 0 normal, 1 pressed (a toggle button: on), 2 disabled.
  void set_state(int state);
  int state() const { return state_; }
  void set_enabled(bool on);
  void set_toggle(bool toggle) { toggle_ = toggle; }
  bool is_toggle() const { return toggle_; }
  bool hover() const { return hover_; }
  bool has_hover_pictures() const { return hover_pictures_; }

  void set_normal_picture(const kesl_bitmap& picture) { set_picture(KESL_PICTURE_NORMAL, picture); }
  void set_normal_hover_picture(const kesl_bitmap& picture);
  void set_pressed_picture(const kesl_bitmap& picture) { set_picture(KESL_PICTURE_PRESSED, picture); }
  void set_pressed_hover_picture(const kesl_bitmap& picture) { set_picture(KESL_PICTURE_PRESSED_HOVER, picture); }
  void set_disabled_picture(const kesl_bitmap& picture) { set_picture(KESL_PICTURE_DISABLED, picture); }
  const kesl_bitmap& picture(kesl_button_picture which) const { return pictures_[which]; }

  // Showing or hiding forgets the pointer.
  bool Show(bool show = true) override;

  void resized(bool) override {}
  void render(kesl_bitmap& bitmap) override;

  // Every mouse event the window receives comes here.
  virtual void handle_mouse(wxMouseEvent& event);

 protected:
  void set_picture(kesl_button_picture which, const kesl_bitmap& picture);
  // Takes freshly painted pictures without a copy; the normal-hover one
  // counts as given.
  void take_pictures(kesl_button_picture_set&& pictures);
  void send_click();

 private:
  kesl_button_picture_set pictures_;
  bool hover_pictures_ = false;
  bool toggle_ = false;
  int state_ = KESL_BUTTON_NORMAL;
  bool hover_ = false;
};

class kesl_button : public kesl_image_button {
 public:
  static constexpr std::size_t max_label = 399;

  explicit kesl_button(wxWindow* parent, wxWindowID id = wxID_ANY,
                       const wxPoint& position = wxDefaultPosition,
                       const wxSize& size = wxSize(20, 20));

  // At most 399 bytes; null is empty.
  void set_label(const char* text);
  const std::string& label() const { return label_; }
  void set_lit(bool on);
  bool lit() const { return lit_; }
  // The glyphs labels are drawn with; null is the shared interface font.
  void set_font(const kesl_glyph_table* font);
  const kesl_glyph_table& font() const;

  // Paints the five pictures at the client size.
  virtual void rebuild_images();

  void resized(bool size_changed) override;
  void interface_font_changed() override { rebuild_images(); }
  void color_theme_changed() override { rebuild_images(); }

 private:
  std::string label_;
  bool lit_ = true;
  const kesl_glyph_table* font_ = nullptr;
};
