/*
 * Routes channel text into per-channel tabs held in a vector sorted by stored name. The combined
 * tab "(all)" is made on the first text and sits in the same vector. display_tilde_text drives
 * find_or_create, which normalizes names with stored_name, places them with name_less and asks the
 * host to make and insert tabs. The host owns the tabs, so forget_all only drops the pointers.
 */
#include "display/channel_routing.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/words.h"

std::string kesl_channel_routing::stored_name(std::string_view name) {
  const std::size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  return std::string(name.substr(0, max_name));
}

// memcmp compares unsigned bytes over the common length; when those are equal the shorter name
// sorts first, so "ab" comes before "abc".
bool kesl_channel_routing::name_less(std::string_view a, std::string_view b) {
  const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return order != 0 ? order < 0 : a.size() < b.size();
}

bool kesl_channel_routing::is_channel_tab(const kesl_tab_entry* tab) const {
  return tab && std::any_of(channels_.begin(), channels_.end(), [tab](const channel& c) { return c.tab == tab; });
}

void kesl_channel_routing::forget_all() {
  channels_.clear();
  combined_ = nullptr;
}

kesl_tab_entry* kesl_channel_routing::find_or_create(std::string_view name, bool combined) {
  const std::string stored = stored_name(name);
  if (stored.empty()) return nullptr;
  // The first tab whose name is not below the new one: the match, or the
  // place the new tab goes before.
  const auto at = std::find_if(channels_.begin(), channels_.end(),
                               [&](const channel& c) { return !name_less(c.name, stored); });
  if (at != channels_.end() && at->name == stored) return at->tab;

  // "(all)" is in channels_ too, so it is left out of the count; the combined tab itself is never
  // refused by the cap.
  const std::size_t channel_tabs = channels_.size() - (combined_ ? 1 : 0);
  if (!combined && channel_tabs >= max_channel_tabs) {
    kesl_log_at(2,
                "kesl_channel_window::display_tilde_text() - %zu channel tabs already, text for '%s' goes "
                "to (all) only.\n",
                max_channel_tabs, stored.c_str());
    return nullptr;
  }
  // Storing a longer name cuts it, and the string copy reports the cut.
  const std::string whole(name.substr(0, name.find('\0')));
  char copy[max_name + 1];
  safe_strcpy(copy, whole.c_str(), sizeof copy);
  kesl_tab_entry* tab = host_.create_tab(copy, combined);
  if (!tab) return nullptr;
  // The reference tab is read before the insert, because inserting can move the vector's elements
  // and invalidate `at`.
  kesl_tab_entry* reference = at != channels_.end() ? at->tab : nullptr;
  channels_.insert(at, channel{stored, tab});
  host_.insert_tab(tab, reference);
  return tab;
}

void kesl_channel_routing::display_tilde_text(std::string_view channel_name, const char* text,
                                              std::size_t length) {
  if (!combined_) combined_ = find_or_create(combined_name, true);
  if (!combined_) {
    kesl_log_at(1, "Error in kesl_channel_window::display_tilde_text(), null 'all' channel?\n");
    return;
  }
  // Read before any tab is made, so a tab made for this text never equals it and is marked.
  const kesl_tab_entry* current = host_.current_tab();
  if (kesl_tab_entry* tab = find_or_create(channel_name, false)) {
    host_.show_text(tab, text, length);
    if (tab != current) host_.mark_new_text(tab);
  }
  // Text whose channel was refused by the cap, or whose name is empty, still reaches "(all)".
  host_.show_text(combined_, text, length);
  if (combined_ != current) host_.mark_new_text(combined_);
}
