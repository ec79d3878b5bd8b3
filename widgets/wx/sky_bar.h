#pragma once
// The view of the sky inside the status bar: daylight, dawn and dusk, stars,
// sun and moon for the in-game minute, dimmed under clouds or indoors.

#include <cstdint>
#include <optional>

#include "widgets/sky.h"
#include "widgets/wx/embedded_window.h"

class kesl_sky_bar : public kesl_embedded_window {
 public:
  // The star table is drawn once, from a private generator seeded from the
  // process generator, or from star_seed when given (tests).
  explicit kesl_sky_bar(wxWindow* parent, wxWindowID id = wxID_ANY,
                        const wxString& name = "sky bar",
                        const wxPoint& position = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize,
                        std::optional<uint32_t> star_seed = std::nullopt);

  // Stores the values, sets the tooltip and repaints.
  void set_sky(bool outdoors, bool sky_visible, bool overcast, int minute);
  const kesl_sky& sky() const { return sky_; }
  const kesl_star_table& stars() const { return stars_; }

  void resized(bool size_changed) override;
  void render(kesl_bitmap& bitmap) override;

 private:
  kesl_sky sky_;
  kesl_star_table stars_;
};
