#pragma once
// While the pass timing of the flood benchmark is on (VELLMOOR_PASS_STATS),
// its report also says where the client's memory went: the main display's
// scrollback and render list part by part, the byte queues' spare buffers,
// and what the allocator and the kernel hold. Does nothing otherwise.

#include "app/component_list.h"
#include "display/wx/ansi_display.h"

class kesl_mw_memory_report : public kesl_component {
 public:
  explicit kesl_mw_memory_report(kesl_ansi_display& display) : display_(display) {}
  ~kesl_mw_memory_report() override { stop(); }

  void start() override;
  void stop() override;

 private:
  kesl_ansi_display& display_;
  bool installed_ = false;
};
