/*
 * Runs the status bar widget. Each setter stores its value in state_ and calls refresh(), and
 * render() then paints state_, layout_ and images_ through kesl_paint_status_bar. resized()
 * rebuilds layout_ from the back buffer size and the font's text measures, and it moves the child
 * sky bar into the layout's sky rectangle. Mouse events either release the scrollback lock through
 * unlock_handler_ or change the tooltip. The constructor creates the sky bar before its first
 * resized() call, because resized() positions that child.
 */
#include "widgets/wx/status_bar.h"

#include <wx/event.h>

#include <cstring>

#include "widgets/wx/sky_bar.h"

kesl_status_bar::kesl_status_bar(wxWindow* parent, wxWindowID id, const wxString& name,
                                 const wxPoint& position, const wxSize& size,
                                 std::optional<uint32_t> star_seed)
    : kesl_status_display_base(parent, id, name, position, size,
                               KESL_EDGE_TOP | KESL_EDGE_RIGHT | KESL_EDGE_BOTTOM | KESL_EDGE_LEFT) {
  // This rectangle only lasts until resized(true) below, which calls set_rect on the sky bar with
  // the layout's sky rectangle.
  sky_bar_ = new kesl_sky_bar(this, wxID_ANY, name + " sky", wxPoint(100, 1), wxSize(21, 1), star_seed);
  // Motion, left press and double click all go to on_mouse, so the tooltip follows the pointer and
  // a click on the lock icon releases it.
  Bind(wxEVT_MOTION, &kesl_status_bar::on_mouse, this);
  Bind(wxEVT_LEFT_DOWN, &kesl_status_bar::on_mouse, this);
  Bind(wxEVT_LEFT_DCLICK, &kesl_status_bar::on_mouse, this);
  // The first layout needs sky_bar_ to exist already, because resized() places it.
  resized(true);
}

void kesl_status_bar::set_images(kesl_status_bar_images images) {
  images_ = std::move(images);
  refresh();
}

void kesl_status_bar::set_ping(int ms) {
  // An unchanged ping returns early and causes no repaint.
  if (state_.ping_ms == ms) return;
  state_.ping_ms = ms;
  refresh();
}

void kesl_status_bar::set_sky_and_time(const char* time_text, bool outdoors, bool sky_visible,
                                       bool overcast, int minute) {
  // A null time text is stored as empty, and strnlen keeps at most max_time_text bytes of it.
  const char* text = time_text ? time_text : "";
  state_.time_text.assign(text, strnlen(text, kesl_status_bar_state::max_time_text));
  sky_bar_->set_sky(outdoors, sky_visible, overcast, minute);
  refresh();
}

void kesl_status_bar::set_icons(const int (&icons)[kesl_status_bar_state::icon_count]) {
  // Each entry becomes a flag, so any non-zero value, such as 2 or -1, shows its icon.
  for (int i = 0; i < kesl_status_bar_state::icon_count; ++i) state_.icons[i] = icons[i] != 0;
  refresh();
}

void kesl_status_bar::set_scroll_locked(bool locked) {
  if (state_.scroll_locked == locked) return;
  state_.scroll_locked = locked;
  refresh();
}

void kesl_status_bar::set_unlock_handler(std::function<void()> handler) {
  unlock_handler_ = std::move(handler);
}

void kesl_status_bar::reset(bool sky_bar_shown) {
  state_.ping_ms = 0;
  state_.time_text.clear();
  state_.time_color = {192, 192, 192};
  state_.icons = {};
  // The bar hides itself, while the sky bar's visibility follows the argument on its own. This
  // call sets no repaint in motion.
  Hide();
  sky_bar_->Show(sky_bar_shown);
}

void kesl_status_bar::resized(bool) {
  const kesl_size size = back_buffer().GetSize();
  // The layout depends on both the window size and the font's measures, so it is recomputed on
  // every resize.
  layout_ = kesl_layout_status_bar(size.width, size.height, text_width(), text_height());
  sky_bar_->set_rect(layout_.sky_x, layout_.sky_y, layout_.sky_width, layout_.sky_height);
}

void kesl_status_bar::render(kesl_bitmap& bitmap) {
  kesl_paint_status_bar(bitmap, font(), state_, layout_, images_, edge_flags(), flash_state());
}

void kesl_status_bar::on_mouse(wxMouseEvent& event) {
  const int x = event.GetX();
  // Unlocking needs three things: the scrollback is held, the left button is down, and x lies on
  // the lock icon according to layout_. The flag is cleared before the handler runs, and an empty
  // handler is skipped.
  if (state_.scroll_locked && event.LeftIsDown() && kesl_status_bar_on_lock(layout_, x)) {
    state_.scroll_locked = false;
    if (unlock_handler_) unlock_handler_();
    refresh();
  }
  const char* tip = kesl_status_bar_tooltip(state_, layout_, x);
  // A null tip is compared as the empty string, and set_tooltip is called only when the comparison
  // with tooltip() finds a difference.
  if ((tip ? tip : "") != tooltip()) set_tooltip(tip);
  // Skip lets other handlers see the event as well.
  event.Skip();
}
