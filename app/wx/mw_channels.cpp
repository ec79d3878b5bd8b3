/*
 * Owns the channel window and forwards each view-port call to it. apply_layout hides the window
 * when its tile is hidden; otherwise it moves the window only when the tile changed, then shows
 * it. The enable and height settings change the tile, so they ask the window for a new layout.
 */
#include "app/wx/mw_channels.h"

#include <utility>

#include "config/tessel_config.h"
#include "display/wx/channel_window.h"

kesl_mw_channels::kesl_mw_channels(wxWindow& parent, TesselConfig& config, std::function<void()> relayout)
    : config_(config),
      relayout_(std::move(relayout)),
      window_(std::make_unique<kesl_channel_window>(&parent)) {
  config_.subscribe(*this);
}

kesl_mw_channels::~kesl_mw_channels() { config_.unsubscribe(*this); }

void kesl_mw_channels::apply_layout(const kesl_layout::result& layout) {
  if (!layout.channel_window.shown) {
    if (window_->visible()) window_->set_visible(false);
    return;
  }
  // Laying the tabs out repaints every tab and display: only when it moved.
  const kesl_layout::rect& r = layout.channel_window.r;
  // `placed_` starts at -1s, so the first shown layout always sets the rectangle. Hiding does not
  // reset it, so a window shown again at the same place is not moved.
  if (!(r == placed_)) {
    placed_ = r;
    window_->set_rect(r.x, r.y, r.width, r.height);
  }
  if (!window_->visible()) window_->set_visible(true);
}

void kesl_mw_channels::clear_text_received_flags() { window_->clear_received_flags(); }

void kesl_mw_channels::refresh_tabs_with_new_text() { window_->repaint_received_channels(); }

void kesl_mw_channels::tilde_text(const std::string& channel, const char* data, std::size_t length) {
  window_->display_tilde_text(channel, data, length);
}

void kesl_mw_channels::repaint_tabs_with_new_text() { window_->repaint_received_channels(); }

void kesl_mw_channels::clear_tabs() { window_->remove_all_tabs(); }

bool kesl_mw_channels::following() const { return window_->is_current_following(); }

void kesl_mw_channels::follow_end() { window_->set_current_following(true); }

void kesl_mw_channels::clear_selection() { window_->clear_current_selection(); }

void kesl_mw_channels::setting_changed(const kesl_setting_change& change) {
  switch (change.setting) {
    case kesl_setting::channel_window_enable:
    case kesl_setting::channel_window_height:
      relayout_();
      break;
    default:
      break;
  }
}
