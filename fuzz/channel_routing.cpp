// fuzz-libs: vellmoor_display vellmoor_widgets vellmoor_core
// Channel names and operations from a hostile server and a clicking user:
// any bytes as names (NUL, high bytes, longer than a name may be), messages,
// clearing, tab clicks, page moves and page swaps. After every step the tabs
// stay in strict name order with unique stored names, the cap holds, the tab
// list matches the channel list, and the current tab is one of the tabs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/log.h"
#include "tests/display/tab_model_channel_host.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_invariants(tab_model_channel_host& host) {
  const auto& channels = host.routing.channels();
  const auto& tabs = host.tabs.tabs();
  check(channels.size() <= kesl_channel_routing::max_channel_tabs + 1);
  check(channels.size() == tabs.size());
  check(channels.empty() == (host.routing.combined() == nullptr));
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const std::string& name = channels[i].name;
    check(!name.empty() && name.size() <= kesl_channel_routing::max_name);
    check(name.find('\0') == std::string::npos);
    check(channels[i].tab == tabs[i]);
    check(tab_model_channel_host::as_tab(tabs[i])->name == name);
    if (i > 0) check(kesl_channel_routing::name_less(channels[i - 1].name, name));
  }
  if (host.routing.combined()) check(tab_model_channel_host::as_tab(host.routing.combined())->name == "(all)");
  host.tabs.make_current_valid();
  const kesl_tab_entry* current = host.tabs.current();
  if (host.tabs.count_on_page() > 0) check(current && current->page == host.tabs.page());
  if (current) check(host.tabs.contains(current));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    kesl_set_debug_level(0);
    return true;
  }();
  (void)quiet;
  tab_model_channel_host host;
  std::size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  while (at < size) {
    const uint8_t op = next();
    switch (op % 6) {
      case 0:
      case 5: {  // a message; op 5 names lengths past the stored limit
        std::size_t length = next() % (op % 6 == 5 ? 80 : 12);
        length = std::min(length, size - at);
        const std::string name(reinterpret_cast<const char*>(data) + at, length);
        at += length;
        host.routing.display_tilde_text(name, "text", 4);
        break;
      }
      case 1:
        host.clear_all();
        break;
      case 2:
      case 3: {
        const auto& tabs = host.tabs.tabs();
        const uint8_t index = next();
        if (tabs.empty()) break;
        kesl_tab_entry* tab = tabs[index % tabs.size()];
        if (op % 6 == 2)
          host.select(tab);
        else
          kesl_tab_model::move_to_other_page(tab);
        break;
      }
      case 4:
        host.tabs.swap_pages();
        break;
    }
    check_invariants(host);
  }
  return 0;
}
