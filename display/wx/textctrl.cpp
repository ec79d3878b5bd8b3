/*
 * The scrollback view control: an embedded window that hands text, scrolling, borders, colour
 * flashes and mouse selection to its kesl_text_model and keeps a native vertical scroll bar in
 * step with the model. Most calls change the model, then update the bar and repaint;
 * after_state_change() also calls notify_scroll_lock_change() when the model reports that its
 * state changed. Two tick timers drive colour flashes and the auto-scroll of a selection dragged
 * beyond the control. render() paints the model while holding its mutex, and the hook methods only
 * log unless a URL handler is set.
 */
#include "display/wx/textctrl.h"

#include <wx/scrolbar.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "core/log.h"
#include "core/tick_timer.h"
#include "display/text_painter.h"
#include "display/wx/clipboard.h"
#include "widgets/wx/font.h"

namespace {

// One setting for every control: set_url_linking() is not tied to an instance.
bool url_linking_on = true;

// The model's 64-bit values are clamped for the native bar, which takes int; 5000000000 becomes
// INT_MAX.
int clamp_to_int(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

kesl_textctrl::kesl_textctrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : kesl_embedded_window(parent, id, "kesl_textctrl", position, size) {
  scroll_bar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL,
                                wxDefaultValidator, "scrollBar");
  // Every kind of scroll event goes to on_scroll(), which reads only the bar's new position.
  for (const wxEventTypeTag<wxScrollEvent>& type :
       {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
        wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
        wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED}) {
    scroll_bar_->Bind(type, &kesl_textctrl::on_scroll, this);
  }
  // Motion events are needed for drags; plain motion without a button is dropped early in
  // handle_mouse().
  for (const wxEventTypeTag<wxMouseEvent>& type :
       {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
        wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
        wxEVT_MOUSEWHEEL}) {
    Bind(type, &kesl_textctrl::handle_mouse, this);
  }
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &kesl_textctrl::on_capture_lost, this);

  // Both timers live as long as the control and are destroyed with it; each is started only when
  // needed.
  drag_timer_ = kesl_tick_timers().create(&kesl_textctrl::on_drag_tick, this);
  flash_timer_ = kesl_tick_timers().create(&kesl_textctrl::on_flash_tick, this);

  // Font metrics come first, so the layout and the bar have a line height to work with.
  font_changed();
  place_scrollbar();
  update_scrollbar();
}

kesl_textctrl::~kesl_textctrl() {
  kesl_tick_timers().destroy(drag_timer_);
  kesl_tick_timers().destroy(flash_timer_);
  // Capture is released only when this control took it and still holds it.
  if (captured_ && HasCapture()) ReleaseMouse();
}

// -------------------------------------------------------------------- text

void kesl_textctrl::append_text(const char* text) {
  // A null text is ignored.
  if (text) append_text(text, std::strlen(text));
}

void kesl_textctrl::append_text(const char* text, size_t length) {
  model_.append_text(text, length);
  text_appended();
}

void kesl_textctrl::text_appended() {
  // Unlike clearing or rewrapping, appending defers the bar update, since text can arrive in
  // floods.
  schedule_scrollbar_update();
  refresh();
}

void kesl_textctrl::set_text_colors(const kesl_color& foreground, const kesl_color& background) {
  model_.set_text_colors(foreground, background);
}

void kesl_textctrl::clear_text() {
  model_.clear_text();
  update_scrollbar();
  refresh();
}

void kesl_textctrl::rewrap() {
  model_.rewrap();
  update_scrollbar();
  refresh();
}

void kesl_textctrl::set_line_wrap(bool on) {
  model_.set_line_wrap(on);
  // Turning wrapping on or off changes every row, so cached rows are dropped.
  model_.row_cache().reset();
  update_scrollbar();
  refresh();
}

// --------------------------------------------------------------- scrolling

void kesl_textctrl::set_scrollbar_shown(bool on) {
  if (on == model_.scrollbar_shown()) return;
  model_.set_scrollbar(on, scrollbar_width());  // the same layout as a resize
  resized(true);
}

void kesl_textctrl::after_state_change(bool changed) {
  update_scrollbar();
  refresh();
  // A notification only follows a real change of state.
  if (changed) notify_scroll_lock_change();
}

void kesl_textctrl::scroll_lines(int delta) { after_state_change(model_.scroll_lines(delta)); }
void kesl_textctrl::scroll_up(int lines) { after_state_change(model_.scroll_up(lines)); }
void kesl_textctrl::scroll_down(int lines) { after_state_change(model_.scroll_down(lines)); }
void kesl_textctrl::page_up() { after_state_change(model_.page_up()); }
void kesl_textctrl::page_down() { after_state_change(model_.page_down()); }
void kesl_textctrl::follow_end() { after_state_change(model_.follow_end()); }
void kesl_textctrl::lock_scroll() { after_state_change(model_.lock_scroll()); }
void kesl_textctrl::lock_on_source(size_t line, size_t offset) {
  // The source line and offset are turned into a display row, and the view is locked on that row.
  after_state_change(model_.lock_on_row(model_.row_of(line, offset)));
}

void kesl_textctrl::show_end() {
  // No scroll-lock notification here, unlike follow_end().
  model_.show_end();
  update_scrollbar();
  refresh();
}

int kesl_textctrl::scrollbar_width() const {
  const int width = scroll_bar_ ? scroll_bar_->GetBestSize().GetWidth() : 0;
  // At least 1, even before the bar exists or when its best width is 0.
  return std::max(width, 1);
}

void kesl_textctrl::place_scrollbar() {
  const wxSize client = GetClientSize();
  const int width = scrollbar_width();
  const bool shown = model_.scrollbar_shown();
  // The bar sits at the right edge over the whole height; the model is told its width even when it
  // is hidden.
  if (shown) scroll_bar_->SetSize(client.GetWidth() - width, 0, width, std::max(client.GetHeight(), 1));
  scroll_bar_->Show(shown);
  model_.set_layout(client.GetWidth(), client.GetHeight(), shown, width);
}

void kesl_textctrl::update_scrollbar() {
  const kesl_text_model::scrollbar_values v = model_.scrollbar();
  const int range = clamp_to_int(v.range);
  const int thumb = clamp_to_int(v.thumb);
  const int position = clamp_to_int(v.position);
  // Set twice, so the native bar repaints even when only the range moved.
  scroll_bar_->SetScrollbar(std::max(position - 1, 0), thumb, range, thumb, false);
  scroll_bar_->SetScrollbar(position, thumb, range, thumb, true);
}

bool kesl_textctrl::Show(bool show) {
  const bool changed = kesl_embedded_window::Show(show);
  // Only on an actual change to shown, which brings the bar up to date after updates skipped while
  // hidden.
  if (show && changed) update_scrollbar();
  return changed;
}

void kesl_textctrl::schedule_scrollbar_update() {
  // Text may arrive in floods: the bar follows once per pass of the event
  // loop, and a hidden control's bar (a channel tab not shown) when it shows.
  if (scrollbar_update_pending_ || !IsShown()) return;
  scrollbar_update_pending_ = true;
  CallAfter([this] {
    // The flag is cleared first, so text appended from here on can schedule another update.
    scrollbar_update_pending_ = false;
    update_scrollbar();
  });
}

void kesl_textctrl::on_scroll(wxScrollEvent& event) {
  after_state_change(model_.scrollbar_moved(event.GetPosition()));
}

// ------------------------------------------------------ colours and frame

void kesl_textctrl::parse_colorflash(const char* text) {
  // The model returns false when there is nothing to flash; a running timer is left alone, so
  // flashes share one timer.
  if (!model_.parse_colorflash(text)) return;
  refresh();
  if (flash_timer_->stopped) {
    kesl_tick_timers().start(flash_timer_, 0, kesl_color_flash_list::tick_ms);
  }
}

void kesl_textctrl::on_flash_tick(void* self, tick_timer* timer) {
  auto* control = static_cast<kesl_textctrl*>(self);
  const bool more = control->model_.flash_tick();
  control->refresh();
  // The timer stops once the model reports no more flash steps.
  if (!more) kesl_tick_timers().stop(timer);
}

void kesl_textctrl::set_border(const kesl_textctrl_frame& record) {
  model_.set_border(record);
  update_scrollbar();
  refresh();
}

void kesl_textctrl::clear_border() {
  model_.clear_border();
  update_scrollbar();
  refresh();
}

void kesl_textctrl::set_frame_enabled(bool on) {
  model_.set_frame_enabled(on);
  update_scrollbar();
  refresh();
}

void kesl_textctrl::set_frame_only_when_locked(bool on) {
  model_.set_frame_only_when_locked(on);
  refresh();
}

void kesl_textctrl::font_changed() {
  const kesl_font& font = kesl_text_font();
  // Widths are measured for printable ASCII (32 to 126) only; every other entry stays 0.
  int widths[256] = {};
  for (int c = 32; c <= 126; ++c) widths[c] = font.glyph_size(c).width;
  // Line height comes from the 'f' glyph, one less for a compact font and never below 1: a
  // 16-pixel glyph in a compact font gives 15.
  const int line_height = std::max(font.glyph_size('f').height - (font.compact() ? 1 : 0), 1);
  model_.set_font_metrics(widths, line_height);
  update_scrollbar();
  refresh();
}

void kesl_textctrl::repaint_requested() {
  // With a custom border set, a repaint request is ignored.
  if (!model_.has_custom_border()) refresh();
}

// ------------------------------------------------------------------ window

void kesl_textctrl::resized(bool) {
  place_scrollbar();
  // A resize sends the view back to the newest text and drops cached rows, as a new width changes
  // wrapping.
  const bool changed = model_.follow_end();
  model_.row_cache().reset();
  after_state_change(changed);
}

void kesl_textctrl::render(kesl_bitmap& bitmap) {
  // Painting reads the model only while holding its mutex.
  std::lock_guard<std::mutex> lock(model_.mutex());
  kesl_text_paint(model_, bitmap, kesl_text_font());
}

// ------------------------------------------------------------------- hooks

void kesl_textctrl::set_url_linking(bool on) { url_linking_on = on; }
bool kesl_textctrl::url_linking() { return url_linking_on; }

void kesl_textctrl::handle_url_click(const char* url) {
  if (url_handler_) {
    url_handler_(url);
    return;
  }
  kesl_log_at(2, "kesl_textctrl::handle_url_click() - no handler.\n");
}

void kesl_textctrl::handle_middle_mouse_click() {
  kesl_log_at(2, "kesl_textctrl::handle_middle_mouse_click() - no handler.\n");
}

void kesl_textctrl::notify_scroll_lock_change() {
  kesl_log_at(2, "kesl_textctrl::notify_scroll_lock_change() - state %d, no handler.\n",
              model_.is_following() ? 1 : 0);
}

// ------------------------------------------------------------------- mouse

void kesl_textctrl::handle_mouse(wxMouseEvent& event) {
  // Each mouse event zeroes drag_speed_, so the drag timer stops at its next tick unless this
  // event is again a drag beyond the control.
  drag_speed_ = 0;
  const bool left_release = event.LeftUp();
  const int wheel = event.GetEventType() == wxEVT_MOUSEWHEEL ? event.GetWheelRotation() : 0;
  if (event.Moving() && wheel == 0 && !left_release) return;

  // After a URL click, events are swallowed up to and including the next left release, so that
  // click's release does not change the selection.
  if (ignore_next_left_release_) {
    if (left_release) ignore_next_left_release_ = false;
    return;
  }

  // Only the wheel's direction counts: each event scrolls wheel_lines, whatever the rotation.
  if (wheel > 0) scroll_up(wheel_lines);
  if (wheel < 0) scroll_down(wheel_lines);

  // A right button press or hold sends the view back to following the newest text.
  if (event.RightDown() || event.RightIsDown()) {
    kesl_log_at(2, "mouse right button down\n");
    follow_end();
    return;
  }
  if (event.MiddleDown() || event.MiddleDClick()) {
    handle_middle_mouse_click();
    return;
  }
  // From here on only left-button presses, drags and releases are handled.
  if (!left_release && !event.LeftIsDown()) return;

  const wxSize client = GetClientSize();
  const int height = std::max(client.GetHeight(), 1);
  int x = event.GetX();
  int y = event.GetY();
  // A point left of the control stands for the end of the row above: x becomes the full width and
  // y moves up one line.
  if (x < 0) {  // left of the control: the end of the row above
    x = client.GetWidth();
    y -= model_.line_height();
  }
  const kesl_text_point at = model_.point_at(x, y);

  // A click on a URL takes precedence over starting a selection.
  if (event.LeftDown()) {
    if (url_clicked_on(at)) return;
    model_.begin_selection(at);
    // Capture keeps drag events coming when the pointer leaves the control.
    if (!captured_) {
      CaptureMouse();
      captured_ = true;
    }
    refresh();
  } else if (event.Dragging()) {
    model_.set_selection_point(at);
    const int64_t line_height = model_.line_height();
    // Beyond the control the speed grows with the distance: line height 16, height 400 and y =
    // -100 give 16 * -100 * 2 / 400 = -8 lines per tick up; y = 500 gives 100 * 16 * 2 / 400 = 8
    // down.
    if (y < 0 || y > height) {
      if (y < 0) {
        drag_speed_ = static_cast<int>(line_height * y * 2 / height);
        model_.set_selection_point(model_.point_at(0, 0));
      } else {
        drag_speed_ = static_cast<int>((static_cast<int64_t>(y) - height) * line_height * 2 / height);
        model_.set_selection_point(model_.point_at(0, 2 * height));
      }
      if (drag_timer_->stopped) kesl_tick_timers().start(drag_timer_, 0, drag_tick_ms);
    } else if (!(model_.selection_point() == model_.selection_anchor())) {
      lock_scroll();  // the text must not move under the selection
    }
  } else if (left_release && captured_) {
    // The release sets the final end of the selection and ends the capture.
    model_.set_selection_point(at);
    captured_ = false;
    if (HasCapture()) ReleaseMouse();
  }
  finish_selection_event();
}

void kesl_textctrl::finish_selection_event() {
  // Once the anchor and point differ the selection is active, and each later event normalises it
  // and copies it again, so the clipboard follows every drag step.
  if (!(model_.selection_anchor() == model_.selection_point())) model_.set_selection_active(true);
  if (!model_.selection_active()) return;
  model_.normalise_selection();
  copy_selection_to_clipboard();
  refresh();
}

void kesl_textctrl::on_drag_tick(void* self, tick_timer* timer) {
  auto* control = static_cast<kesl_textctrl*>(self);
  kesl_text_model& model = control->model_;
  const int speed = control->drag_speed_;
  // A speed of 0 means a later mouse event ended the auto-scroll, so the timer stops.
  if (speed == 0) {
    kesl_tick_timers().stop(timer);
    return;
  }
  const int height = std::max(control->GetClientSize().GetHeight(), 1);
  if (speed < 0) {
    control->scroll_up(-speed);
    model.set_selection_point(model.point_at(0, 0));
  } else {
    control->scroll_down(speed);
    // A point four heights below the top lies past the last visible row, so the selection reaches
    // the bottom.
    model.set_selection_point(model.point_at(0, 4 * height));
  }
  model.normalise_selection();
  control->copy_selection_to_clipboard();
  control->refresh();
}

void kesl_textctrl::on_capture_lost(wxMouseCaptureLostEvent&) {
  kesl_log_at(2, "kesl_textctrl::mouse_capture_lost_handler()\n");
  // Losing capture keeps the selection made so far on the clipboard, then ends it.
  if (model_.selection_active()) {
    model_.normalise_selection();
    copy_selection_to_clipboard();
  }
  model_.set_selection_active(false);
  captured_ = false;
}

bool kesl_textctrl::url_clicked_on(const kesl_text_point& at) {
  if (!url_linking_on) return false;
  std::string url;
  size_t first = 0, last = 0;
  if (!model_.url_at(at, &url, &first, &last)) return false;
  handle_url_click(url.c_str());
  // The clicked URL is also selected and copied.
  model_.select_range(at.line, first, last);
  copy_selection_to_clipboard();
  refresh();
  ignore_next_left_release_ = true;
  return true;
}

void kesl_textctrl::copy_selection_to_clipboard() {
  std::string text;
  // Nothing is copied when the model gives no selected text.
  if (!model_.selection_text(&text)) return;
  set_clipboard_data(text.c_str());
}
