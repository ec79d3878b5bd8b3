// bench-libs: vellmoor_display_wx
//
// Channel chat into the shown channel window, run under xvfb-run: 100,000
// messages of 80 characters spread over 20 channels, each delivered the way
// the dispatch does it (a line feed, then the text, into the channel's tab
// and "(all)"), with the window's pending paints run through the toolkit
// every 100 messages as the main loop would between blocks. The target is at
// least 20,000 messages per second. The tabs are cleared (untimed) before
// each round, so the first message of each channel also makes its tab.

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/wx/channel_window.h"

namespace {

constexpr int message_count = 100000;
constexpr int channel_count = 20;
constexpr int paint_every = 100;

bool start_toolkit() {
  static const bool started = [] {
    wxApp::SetInstance(new wxApp);
    static char name[] = "bench_channel_window";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    if (!wxEntryStart(argc, argv)) {
      std::fprintf(stderr, "no display: run under xvfb-run\n");
      return false;
    }
    return wxTheApp->CallOnInit();
  }();
  return started;
}

void run_pending(wxEventLoopBase& loop, wxWindow* window) {
  wxTheApp->ProcessPendingEvents();
  while (loop.Pending()) loop.Dispatch();
  window->Update();
}

void channel_window_messages(benchmark::State& state) {
  if (!start_toolkit()) {
    state.SkipWithError("no display");
    return;
  }
  auto* frame = new wxFrame(nullptr, wxID_ANY, "channel window benchmark", wxDefaultPosition, wxSize(800, 600));
  frame->Show();
  auto channels = std::make_unique<kesl_channel_window>(frame);
  channels->set_rect(0, 0, 800, 220);
  channels->set_visible(true);
  wxEventLoop loop;
  wxEventLoopActivator active(&loop);

  std::vector<std::string> names;
  for (int i = 0; i < channel_count; ++i) names.push_back("channel" + std::to_string(i));
  std::string text = "Somebody says: the caravan leaves the north gate at dawn, bring water and rope.";
  text.resize(80, '.');

  for (auto _ : state) {
    state.PauseTiming();
    channels->remove_all_tabs();
    run_pending(loop, frame);
    state.ResumeTiming();
    for (int m = 0; m < message_count; ++m) {
      const std::string& channel = names[m % channel_count];
      channels->display_tilde_text(channel, "\n", 1);
      channels->display_tilde_text(channel, text.data(), text.size());
      if ((m + 1) % paint_every == 0) {
        channels->repaint_received_channels();
        channels->clear_received_flags();
        run_pending(loop, frame);
      }
    }
  }
  state.SetLabel("100,000 x 80 characters over 20 channels, paints every 100");
  state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * message_count,
                                                    benchmark::Counter::kIsRate);
  channels.reset();
  frame->Destroy();
  wxTheApp->ProcessIdle();
}

}  // namespace

BENCHMARK(channel_window_messages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
