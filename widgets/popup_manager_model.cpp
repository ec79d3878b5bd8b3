/*
 * Keeps popups in creation order, each owned by a unique_ptr, so an entry's address stays the same
 * until close_all. The list functions walk that vector backwards to give newest first. create
 * checks a request, then gives the new entry a serial and, while any are left, a menu id; the find
 * functions search linearly. The free functions at the end do the size and position arithmetic,
 * each clamped to the display.
 */
#include "widgets/popup_manager_model.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/words.h"

namespace {

void read_options(const std::string& options, kesl_popup_entry& entry) {
  // Words come from next_arg until it yields null or an empty word. Leading blanks are skipped,
  // unknown words are ignored, and a repeated option only sets its flag again.
  for (const char* word = options.c_str(); word && *word; word = next_arg(word)) {
    while (*word == ' ' || *word == '\t') ++word;
    if (!*word) break;
    if (word_equals(word, "noscroll"))
      entry.noscroll = true;
    else if (word_equals(word, "nowrap"))
      entry.nowrap = true;
    else if (word_equals(word, "menuonly"))
      entry.menu_only = true;
  }
}

// Clamping in 64 bits before narrowing keeps the result within int bounds whenever low and high
// are ints.
int capped_int(int64_t value, int64_t low, int64_t high) { return static_cast<int>(std::clamp(value, low, high)); }

}  // namespace

// Example: "A&B\tCtrl" gives "A&&B".
std::string kesl_popup_menu_label(const std::string& name) {
  std::string label;
  for (char c : name) {
    if (c == '\t') break;
    if (c == '&') label += '&';
    label += c;
  }
  return label;
}

const kesl_popup_entry* kesl_popup_manager_model::create(const kesl_popup_request& request,
                                                         kesl_popup_create_result* result) {
  kesl_popup_create_result outcome = kesl_popup_create_result::created;
  // The name is cut to 99 bytes before the checks, so two names that share their first 99 bytes
  // count as the same (known_name). The checks run in order: no name, known name (not logged), no
  // title, too many.
  const std::string name = request.name.substr(0, max_name);
  if (name.empty()) {
    kesl_log_at(2, "Error in kesl_popup_manager::create_window(), no name.\n");
    outcome = kesl_popup_create_result::no_name;
  } else if (find(name)) {
    outcome = kesl_popup_create_result::known_name;
  } else if (request.display_name.empty()) {
    kesl_log_at(2, "Error in kesl_popup_manager::create_window(), no title.\n");
    outcome = kesl_popup_create_result::no_title;
  } else if (entries_.size() >= static_cast<std::size_t>(max_popups)) {
    kesl_log_at(2, "Warning in kesl_popup_manager::create_window(), %d popup windows exist, '%s' ignored.\n",
                max_popups, name.c_str());
    outcome = kesl_popup_create_result::too_many;
  }
  if (result) *result = outcome;
  if (outcome != kesl_popup_create_result::created) return nullptr;

  auto entry = std::make_unique<kesl_popup_entry>();
  entry->serial = next_serial_++;
  entry->name = name;
  entry->title = request.display_name;
  entry->command = request.command.substr(0, max_command);
  // A width or height below 1 falls back to 80 columns or 24 rows; the command is cut to 255
  // bytes.
  entry->columns = request.width < 1 ? default_columns : request.width;
  entry->rows = request.height < 1 ? default_rows : request.height;
  read_options(request.options, *entry);
  // The counter only goes back to 0 in close_all, so ids run 96 to 111 over a connection. Past 16
  // the popup is still made, but with menu_id 0, so it gets no menu item.
  if (menu_items_made_ < max_menu_items) {
    entry->menu_id = first_menu_id + menu_items_made_++;
  } else {
    kesl_log_at(2, "kesl_mw::add_popup_menu_item : too many popup windows!\n");
  }
  entries_.push_back(std::move(entry));
  return entries_.back().get();
}

kesl_popup_entry* kesl_popup_manager_model::find(const std::string& name) {
  for (auto& entry : entries_)
    if (entry->name == name) return entry.get();
  return nullptr;
}

kesl_popup_entry* kesl_popup_manager_model::find_by_menu_id(int id) {
  // Zero marks "no menu item", so 0 and negative ids never match.
  if (id <= 0) return nullptr;
  for (auto& entry : entries_)
    if (entry->menu_id == id) return entry.get();
  return nullptr;
}

kesl_popup_entry* kesl_popup_manager_model::find_by_serial(int serial) {
  for (auto& entry : entries_)
    if (entry->serial == serial) return entry.get();
  return nullptr;
}

std::vector<kesl_popup_entry*> kesl_popup_manager_model::button_list() {
  std::vector<kesl_popup_entry*> list;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (!(*it)->menu_only) list.push_back(it->get());
  return list;
}

std::vector<kesl_popup_entry*> kesl_popup_manager_model::menu_only_list() {
  std::vector<kesl_popup_entry*> list;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if ((*it)->menu_only) list.push_back(it->get());
  return list;
}

std::vector<kesl_popup_entry*> kesl_popup_manager_model::all() {
  std::vector<kesl_popup_entry*> list = button_list();
  for (kesl_popup_entry* entry : menu_only_list()) list.push_back(entry);
  return list;
}

// Example: buttons A (older) and B (newer) and menu-only C give the order B, A, C; n = 3 is C and
// n = 4 is null.
kesl_popup_entry* kesl_popup_manager_model::nth_from_newest(int n) {
  if (n < 1) return nullptr;
  std::vector<kesl_popup_entry*> list = all();
  return static_cast<std::size_t>(n) <= list.size() ? list[n - 1] : nullptr;
}

void kesl_popup_manager_model::close_all() {
  entries_.clear();
  // Resetting the counter lets the next connection's menu ids start again at 96.
  menu_items_made_ = 0;
}

std::vector<kesl_popup_menu_item> kesl_popup_manager_model::menu() const {
  std::vector<kesl_popup_menu_item> items;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const kesl_popup_entry& entry = **it;
    // Entries without a menu id are left out; the others appear newest first and are checked while
    // open.
    if (entry.menu_id == 0) continue;
    items.push_back({entry.menu_id, kesl_popup_menu_label(entry.name), kesl_popup_menu_kind::check, true, entry.open});
  }
  // With no popups at all the menu is just a disabled "Not Connected". When popups exist but none
  // has an id, only the separator and Reset remain.
  if (entries_.empty()) {
    items.push_back({not_connected_id, "Not Connected", kesl_popup_menu_kind::normal, false, false});
    return items;
  }
  items.push_back({0, "", kesl_popup_menu_kind::separator, true, false});
  items.push_back({reset_positions_id, "&Reset Window Positions", kesl_popup_menu_kind::normal, true, false});
  return items;
}

kesl_popup_display kesl_popup_display_size(int width, int height) {
  kesl_popup_display display;
  // Each dimension falls back to 640 or 480 on its own.
  if (width <= 0) {
    kesl_log_at(1, "Error in OnInit(), got bogus screen/display xsize of %d.  Setting to 640.\n", width);
  } else {
    display.width = width;
  }
  if (height <= 0) {
    kesl_log_at(1, "Error in OnInit(), got bogus screen/display ysize of %d.  Setting to 480.\n", height);
  } else {
    display.height = height;
  }
  kesl_log_at(2, "OnInit(), got screen/display size of %d, %d.\n", display.width, display.height);
  return display;
}

// Example: 80 columns of width 8 and 24 rows of height 16 on 640 x 480 give 640 by 24 * 16 + 8 =
// 392.
kesl_popup_size kesl_popup_size_from_font(int columns, int rows, int char_width, int line_height,
                                          const kesl_popup_display& display) {
  const int64_t c = std::max(columns, 1);
  const int64_t r = std::max(rows, 1);
  const int64_t cw = std::max(char_width, 1);
  const int64_t lh = std::max(line_height, 1);
  // Each factor is below 2^31, so the products fit in 64 bits.
  return {capped_int(c * cw, 1, std::max(display.width, 1)),
          capped_int(r * lh + lh / 2, 1, std::max(display.height, 1))};
}

kesl_popup_size kesl_popup_stored_size(int width, int height, const kesl_popup_display& display) {
  return {capped_int(width, 1, std::max(display.width, 1)), capped_int(height, 1, std::max(display.height, 1))};
}

kesl_popup_position kesl_popup_edge_reset(int x, int y, int width, const kesl_popup_display& display) {
  kesl_popup_position position{x, y, false, false};
  const int64_t half = width / 2;
  // Example: width 200 on a 1024-wide display gives half = 100, so x from -99 to 923 is kept. The
  // 64-bit comparisons keep extreme x and display sizes from overflowing; x and y are reset
  // independently, and the flags say which.
  if (int64_t{x} < 1 - half || int64_t{x} >= int64_t{display.width} - half) {
    kesl_log_at(2, "Warning in kesl_popup_button::toggle_state(), X value %d too near display edge %d, resetting.\n",
                x, display.width);
    position.x = kesl_popup_home;
    position.x_reset = true;
  }
  if (y < 0 || int64_t{y} >= int64_t{display.height} - 20) {
    kesl_log_at(2, "Warning in kesl_popup_button::toggle_state(), Y value %d too near display edge %d, resetting.\n",
                y, display.height);
    position.y = kesl_popup_home;
    position.y_reset = true;
  }
  return position;
}
