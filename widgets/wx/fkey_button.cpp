/*
 * Implements a function-key button that paints its own five state pictures and runs its key
 * command when clicked. The constructor binds the toolkit button event and calls reset, which
 * derives the command and corner label from the key number. setup either stores new display text
 * or falls back to reset. Every change of text, fonts, size, interface font or theme ends in
 * rebuild_images, which fits the text at the client width, paints all states and hands them to the
 * base class. A click from this button runs the command only while logged_in_ reports true, and
 * always calls after_click afterwards.
 */
#include "widgets/wx/fkey_button.h"

#include <wx/event.h>

#include <algorithm>
#include <cstdio>

#include "widgets/fkey_text_fit.h"
#include "widgets/themes.h"
#include "widgets/wx/font.h"

namespace {

// The corner label is drawn in this fixed colour in every state, whatever the theme.
constexpr kesl_color corner_white{255, 255, 255};

// One state's look: fill, frame and text are indices into the theme's colour table, and raised
// picks the bevel direction.
struct fkey_picture {
  int fill;
  bool raised;
  int frame;  // -1: none
  int text;
};

}  // namespace

kesl_fkey_button::kesl_fkey_button(wxWindow* parent, int number, kesl_button_actions actions,
                                   std::function<bool()> logged_in)
    : kesl_image_button(parent), number_(number), actions_(std::move(actions)), logged_in_(std::move(logged_in)) {
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
    // A button event from any other object is skipped, so it keeps travelling up to the parents;
    // only this button's own clicks reach clicked().
    if (event.GetEventObject() != this) {
      event.Skip();
      return;
    }
    clicked();
  });
  // Gives a new key its command, label and first pictures before it is shown.
  reset();
}

kesl_fkey_button::~kesl_fkey_button() = default;

void kesl_fkey_button::reset() {
  char text[16];
  // Number 3 gives command "f03" and label "F3"; the 16-byte buffer holds any int in either
  // format.
  std::snprintf(text, sizeof text, "f%02d", number_);
  command_ = text;
  std::snprintf(text, sizeof text, "F%d", number_);
  corner_label_ = text;
  display_text_.clear();
  text_set_ = false;
  rebuild_images();
}

void kesl_fkey_button::setup(const char* data, std::size_t length) {
  std::string text;
  // Data that yields no display text clears the key back to its plain label instead of keeping the
  // old text.
  if (!kesl_fkey_display_text(data, length, &text)) {
    reset();
    return;
  }
  display_text_ = text;
  text_set_ = true;
  rebuild_images();
}

void kesl_fkey_button::set_fonts(const kesl_glyph_table* text_font, const kesl_glyph_table* corner_font) {
  text_font_ = text_font;
  corner_font_ = corner_font;
  rebuild_images();
}

const kesl_glyph_table& kesl_fkey_button::text_font() const {
  return text_font_ ? *text_font_ : kesl_interface_font();
}

const kesl_glyph_table& kesl_fkey_button::corner_font() {
  if (corner_font_) return *corner_font_;
  const kesl_font& base = kesl_interface_font();
  // Three quarters of the interface size, at least 1: a 9-point interface font gives 27 / 4 = 6
  // points.
  const int size = std::max(1, base.GetPointSize() * 3 / 4);
  // The cached corner font is rebuilt only when the interface font's size or face has changed, so
  // it follows that font without being redone on every paint.
  if (!own_corner_font_ || own_corner_font_->GetPointSize() != size ||
      own_corner_font_->GetFaceName() != base.GetFaceName()) {
    // The cast picks the wxFont constructor, which renders a fresh glyph table instead of copying
    // the interface font's.
    own_corner_font_ = std::make_unique<kesl_font>(static_cast<const wxFont&>(base));
    own_corner_font_->SetPointSize(size);
  }
  return *own_corner_font_;
}

void kesl_fkey_button::interface_font_changed() { rebuild_images(); }

void kesl_fkey_button::rebuild_images() {
  const wxSize client = GetClientSize();
  // Both sides are at least 1 so the bitmaps can be created before layout gives the window a size.
  const int w = std::max(client.GetWidth(), 1);
  const int h = std::max(client.GetHeight(), 1);
  const kesl_button_theme& theme = kesl_current_button_theme();
  const bool set = text_set_;
  // A key without text uses fill 19 in its normal state, the same fill as the disabled state; only
  // its hover look differs.
  const fkey_picture looks[5] = {
      {set ? 1 : 19, true, -1, 2},           // normal
      {set ? 4 : 6, true, set ? 3 : 8, 5},   // normal-hover
      {12, false, 11, 13},                   // pressed
      {12, false, 11, 13},                   // pressed-hover
      {19, true, -1, 20},                    // disabled
  };
  const kesl_glyph_table& corner = corner_font();
  const kesl_glyph_table& font = text_font();
  const kesl_size corner_size = kesl_bitmap::MeasureText(corner, corner_label_.c_str());
  kesl_fkey_lines lines;
  if (set) {
    // Splits the display text into at most two lines that fit the width, measuring each candidate
    // with the text font.
    lines = kesl_fit_fkey_text(display_text_, w, [&font](const char* text, std::size_t length) {
      return kesl_bitmap::MeasureText(font, text, length).width;
    });
  }
  kesl_button_picture_set pictures;
  for (int i = 0; i < 5; ++i) {
    kesl_bitmap& picture = pictures[i];
    picture.Create(w, h);
    const kesl_color fill = theme.colors[looks[i].fill];
    picture.Clear(fill);
    kesl_draw_bevel(picture, fill, looks[i].raised);
    if (looks[i].frame >= 0) picture.DrawFrame(theme.colors[looks[i].frame]);
    // The corner label is painted at (2, 2) in every state, even on a key without text.
    picture.DrawText(corner, corner_label_.c_str(), 2, 2, corner_white);
    if (!set) continue;
    const kesl_color text = theme.colors[looks[i].text];
    // The first text line starts directly below the corner label's height.
    const int first_y = corner_size.height;
    picture.DrawText(font, lines.first.c_str(), lines.first.size(), 2, first_y, text);
    if (!lines.second.empty()) {
      const int first_height = kesl_bitmap::MeasureText(font, lines.first.c_str(), lines.first.size()).height;
      // The second line overlaps the first by 2 pixels: a corner height of 9 and a first-line
      // height of 12 put it at y = 19.
      picture.DrawText(font, lines.second.c_str(), lines.second.size(), 2, first_y + first_height - 2, text);
    }
  }
  // The base class takes the set without a copy and treats the normal-hover picture as present.
  take_pictures(std::move(pictures));
}

void kesl_fkey_button::resized(bool size_changed) {
  if (size_changed) rebuild_images();
}

void kesl_fkey_button::clicked() {
  if (logged_in_ && logged_in_()) {
    // A copy, so the pointer given to run stays valid even if command_ is assigned during the
    // call.
    const std::string command = command_;
    if (actions_.run) actions_.run(command.c_str(), false);
  }
  // Runs on every click, including when the command was not sent.
  if (actions_.after_click) actions_.after_click(this);
}
