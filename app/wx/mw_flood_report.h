#pragma once
// While the pass timing of the flood benchmark is on (VELLMOOR_PASS_STATS),
// it also learns of every repaint of the main display, and its report says
// where the client's memory went: the main display's scrollback and render
// list part by part, the byte queues' spare buffers, and what the allocator
// and the kernel hold. Does nothing otherwise.

#include "app/component_list.h"
#include "display/wx/ansi_display.h"

class wxPaintEvent;

class kesl_mw_flood_report : public kesl_component {
 public:
  explicit kesl_mw_flood_report(kesl_ansi_display& display) : display_(display) {}
  ~kesl_mw_flood_report() override { stop(); }
  kesl_mw_flood_report(const kesl_mw_flood_report&) = delete;
  kesl_mw_flood_report& operator=(const kesl_mw_flood_report&) = delete;

  void start() override;
  void stop() override;

 private:
  void on_paint(wxPaintEvent& event);

  kesl_ansi_display& display_;
  bool installed_ = false;
};
