#pragma once
// The status bar along the bottom of the main window: five status icons, the
// sky bar, the in-game time, the ping and, while the main scrollback is held,
// a lock icon that a click releases. Whoever receives the server's data and
// owns the scrollback drives it through the calls below.

#include <cstdint>
#include <functional>
#include <optional>

#include "widgets/status_bar_painter.h"
#include "widgets/wx/status_display_base.h"

class kesl_sky_bar;
class wxMouseEvent;

class kesl_status_bar : public kesl_status_display_base {
 public:
  explicit kesl_status_bar(wxWindow* parent, wxWindowID id = wxID_ANY,
                           const wxString& name = "status bar",
                           const wxPoint& position = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize,
                           std::optional<uint32_t> star_seed = std::nullopt);

  // The lock icon and the five status icons, decoded once by the caller.
  void set_images(kesl_status_bar_images images);

  // Round-trip time in milliseconds; 0 shows none.
  void set_ping(int ms);
  // The time text and the sky; repaints both.
  void set_sky_and_time(const char* time_text, bool outdoors, bool sky_visible, bool overcast,
                        int minute);
  // Non-zero shows the icon.
  void set_icons(const int (&icons)[kesl_status_bar_state::icon_count]);
  // Whether the main scrollback is held (not following the newest text).
  void set_scroll_locked(bool locked);
  // Called when the player clicks the lock icon: it should make the main
  // scrollback follow again.
  void set_unlock_handler(std::function<void()> handler);

  // On disconnect: no ping, no time, icons off, the bar hidden; the sky bar
  // shown or hidden by the sky bar setting.
  void reset(bool sky_bar_shown);

  kesl_sky_bar* sky_bar() { return sky_bar_; }
  const kesl_status_bar_state& state() const { return state_; }
  const kesl_status_bar_layout& layout() const { return layout_; }

  void resized(bool size_changed) override;
  void render(kesl_bitmap& bitmap) override;

 private:
  void on_mouse(wxMouseEvent& event);

  kesl_status_bar_state state_;
  kesl_status_bar_layout layout_;
  kesl_status_bar_images images_;
  kesl_sky_bar* sky_bar_ = nullptr;
  std::function<void()> unlock_handler_;
};
