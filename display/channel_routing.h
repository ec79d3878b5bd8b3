#pragma once
// Where channel text goes: one tab per channel, kept in byte order of the
// channel names, plus the combined tab "(all)" that receives every channel's
// text. A tab that receives text while another is current is marked. The
// windows stay behind a small port, so the routing runs without a toolkit.
//
// A hostile server could name thousands of channels, and every tab is a
// display with its own back buffer and native windows; so at most
// max_channel_tabs channel tabs exist besides "(all)", and text for one more
// channel is shown in "(all)" only.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/tab_model.h"

// What the routing asks of the tabbed window that shows the channels.
class kesl_channel_host {
 public:
  virtual ~kesl_channel_host() = default;
  // A new tab on the page shown now, with its explanatory texts (not yet in
  // the tab list). Null when none could be made.
  virtual kesl_tab_entry* create_tab(const std::string& name, bool combined) = 0;
  // Inserts the tab before the reference (null: at the end), lays out, shows.
  virtual void insert_tab(kesl_tab_entry* tab, kesl_tab_entry* reference) = 0;
  virtual const kesl_tab_entry* current_tab() const = 0;
  // Tilde-coded text into the tab's display.
  virtual void show_text(kesl_tab_entry* tab, const char* text, std::size_t length) = 0;
  virtual void mark_new_text(kesl_tab_entry* tab) = 0;
};

class kesl_channel_routing {
 public:
  static constexpr std::size_t max_channel_tabs = 64;
  static constexpr std::size_t max_name = 39;
  static constexpr const char* combined_name = "(all)";

  struct channel {
    std::string name;
    kesl_tab_entry* tab;
  };

  explicit kesl_channel_routing(kesl_channel_host& host) : host_(host) {}

  // Shows the text in the channel's tab (made on its first message) and in
  // "(all)", marking each that is not the current tab.
  void display_tilde_text(std::string_view channel, const char* text, std::size_t length);
  // The channel's tab, made and inserted in name order when it does not
  // exist yet. Null for an empty name, or when the cap is reached.
  kesl_tab_entry* find_or_create(std::string_view name, bool combined);

  // The name as stored and looked up: up to the first NUL, at most 39 bytes.
  static std::string stored_name(std::string_view name);
  // Unsigned byte order; a prefix sorts first.
  static bool name_less(std::string_view a, std::string_view b);

  // Every channel tab, "(all)" included, in name order.
  const std::vector<channel>& channels() const { return channels_; }
  bool is_channel_tab(const kesl_tab_entry* tab) const;
  kesl_tab_entry* combined() const { return combined_; }
  // Forgets every tab (their window destroys them).
  void forget_all();

 private:
  kesl_channel_host& host_;
  std::vector<channel> channels_;
  kesl_tab_entry* combined_ = nullptr;
};
