#pragma once
// A function-key button: it draws its own pictures, with its key name
// ("F1" to "F8") small in the top left corner and the text the server gave
// the key on two lines below it. A click sends the key's command ("f01" to
// "f08") while a character is in the game.

#include <functional>
#include <memory>
#include <string>

#include "widgets/wx/command_buttons.h"
#include "widgets/wx/image_button.h"

class kesl_font;

class kesl_fkey_button : public kesl_image_button {
 public:
  // `logged_in` tells whether a character is in the game.
  kesl_fkey_button(wxWindow* parent, int number, kesl_button_actions actions, std::function<bool()> logged_in);
  ~kesl_fkey_button() override;

  int number() const { return number_; }
  const std::string& command() const { return command_; }
  const std::string& corner_label() const { return corner_label_; }
  const std::string& display_text() const { return display_text_; }
  bool text_set() const { return text_set_; }

  // Tagged data "bf<n>": its first line becomes the display text; empty
  // data resets the key.
  void setup(const char* data, std::size_t length);
  // No display text; the key's own command and label.
  void reset();

  // The glyphs of the text lines and of the corner label; null is the shared
  // interface font and a font three quarters its size.
  void set_fonts(const kesl_glyph_table* text_font, const kesl_glyph_table* corner_font);

  // Paints the five pictures at the client size.
  void rebuild_images();
  // A click: the command runs when logged in; the focus goes back.
  void clicked();

  void resized(bool size_changed) override;
  void interface_font_changed() override;
  void color_theme_changed() override { rebuild_images(); }

 private:
  const kesl_glyph_table& text_font() const;
  const kesl_glyph_table& corner_font();

  int number_;
  kesl_button_actions actions_;
  std::function<bool()> logged_in_;
  std::string command_;
  std::string corner_label_;
  std::string display_text_;
  bool text_set_ = false;
  const kesl_glyph_table* text_font_ = nullptr;
  const kesl_glyph_table* corner_font_ = nullptr;
  std::unique_ptr<kesl_font> own_corner_font_;
};
