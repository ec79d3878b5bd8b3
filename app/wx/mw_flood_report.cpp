/*
 * Connects the flood benchmark's pass statistics, when they are active, to the main display. start
 * gives the statistics a memory-report callback and binds the display's paint event, so that each
 * repaint is counted; stop undoes both. The report collects byte counts from the display's text
 * model, its render list, the byte queue's spare buffers and the shared block pool. It then hands
 * them, together with the process memory reading, to kesl_memory_report.
 */
#include "app/wx/mw_flood_report.h"

#include <wx/event.h>

#include <string>
#include <utility>
#include <vector>

#include "app/pass_stats.h"
#include "app/process_memory.h"
#include "core/block_pool.h"
#include "core/data_queue.h"
#include "display/wx/ansi_display.h"

namespace {

// Each entry pairs a label with a byte count. byte_queue_spare multiplies the spare buffer count
// by the size of one buffer: if buffers held 4096 bytes, 3 spare ones would report 12288.
// block_pool_free is the pool's mapped bytes less the bytes in blocks handed out.
std::string main_display_memory(kesl_ansi_display& display) {
  const kesl_text_model::memory_split model = display.model().memory_parts();
  const kesl_compact_render_list::memory_split records = display.render_list_memory();
  const long long spare_buffers = kesl_data_queue::free_buffer_count();
  // Free blocks in the pool's regions: pages of some were returned, others
  // are kept for reuse.
  const kesl_block_pool::figures pool = kesl_block_pool::shared().counts();
  std::vector<std::pair<std::string, long long>> parts = {
      {"line_text", static_cast<long long>(model.text)},
      {"colour_runs", static_cast<long long>(model.runs)},
      {"line_records", static_cast<long long>(model.line_records)},
      {"wrapped_rows", static_cast<long long>(model.wrapped_rows)},
      {"scrollback_unused", static_cast<long long>(model.unused)},
      {"render_list_records", static_cast<long long>(records.records)},
      {"render_list_text", static_cast<long long>(records.text)},
      {"render_list_unused", static_cast<long long>(records.unused)},
      {"byte_queue_spare", spare_buffers * static_cast<long long>(kesl_data_queue::bytes_per_buffer())},
      {"block_pool_free", static_cast<long long>(pool.mapped_bytes() - pool.blocks_out * kesl_block_pool::block_bytes)},
  };
  return kesl_memory_report(parts, kesl_read_process_memory());
}

}  // namespace

void kesl_mw_flood_report::start() {
  kesl_pass_stats* stats = kesl_pass_stats::active();
  // With no active statistics nothing is bound and installed_ stays false, so a later stop returns
  // at once.
  if (!stats) return;
  // The callback captures this; stop clears it again, so the statistics stop calling into the
  // report once it is stopped.
  stats->set_memory_report([this] { return main_display_memory(display_); });
  display_.Bind(wxEVT_PAINT, &kesl_mw_flood_report::on_paint, this);
  installed_ = true;
}

void kesl_mw_flood_report::on_paint(wxPaintEvent& event) {
  // Counts the repaint for the statistics before the display's own paint handler runs.
  kesl_pass_stats_repainted();
  event.Skip();  // the display paints as ever
}

void kesl_mw_flood_report::stop() {
  // The destructor also calls stop, so installed_ keeps a second call from unbinding twice.
  if (!installed_) return;
  // If the statistics are no longer active, only the paint handler is unbound.
  if (kesl_pass_stats* stats = kesl_pass_stats::active()) stats->set_memory_report({});
  display_.Unbind(wxEVT_PAINT, &kesl_mw_flood_report::on_paint, this);
  installed_ = false;
}
