/*
 * Implements a bar that paints the current sky state over a star table fixed at construction.
 * set_sky stores the state, updates the tooltip and repaints, and every resize repaints.
 */
#include "widgets/wx/sky_bar.h"

#include "core/random.h"

namespace {

// Given the same seed, the stars always come out the same.
kesl_star_table star_table(std::optional<uint32_t> seed) {
  // A private generator: drawing the stars, now or later, never moves the
  // process generator beyond the one step that seeds it.
  const uint32_t value = seed ? *seed : Random::step();
  // The 32-bit seed is split into four bytes, least significant first, to seed the private
  // generator.
  const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16),
                                  static_cast<unsigned char>(value >> 24)};
  kesl_random_generator generator;
  generator.seed_bytes(bytes, 4);
  return kesl_make_star_table(generator);
}

}  // namespace

kesl_sky_bar::kesl_sky_bar(wxWindow* parent, wxWindowID id, const wxString& name,
                           const wxPoint& position, const wxSize& size,
                           std::optional<uint32_t> star_seed)
    : kesl_embedded_window(parent, id, name, position, size), stars_(star_table(star_seed)) {
  // The first tooltip describes the default sky, before any set_sky call.
  set_tooltip(kesl_sky_tooltip(sky_));
}

void kesl_sky_bar::set_sky(bool outdoors, bool sky_visible, bool overcast, int minute) {
  sky_ = {outdoors, sky_visible, overcast, minute, true};
  set_tooltip(kesl_sky_tooltip(sky_));
  refresh();
}

void kesl_sky_bar::resized(bool) { refresh(); }

void kesl_sky_bar::render(kesl_bitmap& bitmap) { kesl_paint_sky(bitmap, sky_, stars_); }
