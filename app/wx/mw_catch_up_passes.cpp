#include "app/wx/mw_catch_up_passes.h"

#include <glib.h>

#include "app/main_loop.h"

namespace {

// Below the toolkit's redraw (G_PRIORITY_HIGH_IDLE + 20) and its input and
// timers (G_PRIORITY_DEFAULT), so those come first; above the toolkit's own
// idle processing, which a busy window may never reach.
constexpr int catch_up_priority = G_PRIORITY_HIGH_IDLE + 30;

}  // namespace

kesl_mw_catch_up_passes::kesl_mw_catch_up_passes(kesl_main_loop& loop) : loop_(loop) {
  loop_.set_after_pass_hook([this] { after_pass(); });
}

kesl_mw_catch_up_passes::~kesl_mw_catch_up_passes() { stop(); }

void kesl_mw_catch_up_passes::stop() {
  if (stopped_) return;
  stopped_ = true;
  loop_.set_after_pass_hook({});
  if (source_ != 0) g_source_remove(source_);
  source_ = 0;
}

void kesl_mw_catch_up_passes::after_pass() {
  if (stopped_ || source_ != 0 || !loop_.catch_up_wanted()) return;
  source_ = g_idle_add_full(catch_up_priority, &kesl_mw_catch_up_passes::run, this, nullptr);
}

int kesl_mw_catch_up_passes::run(void* self_pointer) {
  auto* self = static_cast<kesl_mw_catch_up_passes*>(self_pointer);
  // Cleared first: the pass's after-pass hook may ask again, and a source
  // that returns false is removed by the main loop itself.
  self->source_ = 0;
  if (self->stopped_ || !self->loop_.catch_up_wanted()) return G_SOURCE_REMOVE;
  ++self->passes_run_;
  self->loop_.main_loop_pass();
  return G_SOURCE_REMOVE;
}
