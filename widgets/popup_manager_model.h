#pragma once
// The server's popup windows as data: which exist (newest first, in the
// button list or the menu-only list), their menu items, and the arithmetic
// of their sizes and positions. The window half keeps one frame and one
// button per entry and asks this model everything else.
//
// Each popup keeps the menu id it was given, and the menu finds it by that
// id, so menu-only and button popups can mix without a menu item opening
// another popup. A connection may make at most 64 popups: each is a
// top-level window with its own text buffer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The fields of the server's popup window definition.
struct kesl_popup_request {
  std::string name;
  std::string display_name;
  int32_t width = 0;   // columns; below 1 means 80
  int32_t height = 0;  // rows; below 1 means 24
  std::string command;
  std::string options;
};

struct kesl_popup_entry {
  int serial = 0;  // unique while the model lives; the window half's key
  std::string name;
  std::string title;
  std::string command;  // empty: none
  int columns = 80;
  int rows = 24;
  bool menu_only = false;
  bool noscroll = false;
  bool nowrap = false;
  int menu_id = 0;  // 0: no menu item
  bool open = false;
};

enum class kesl_popup_create_result { created, no_name, no_title, known_name, too_many };

enum class kesl_popup_menu_kind { check, normal, separator };

struct kesl_popup_menu_item {
  int id = 0;
  std::string label;
  kesl_popup_menu_kind kind = kesl_popup_menu_kind::normal;
  bool enabled = true;
  bool checked = false;
  bool operator==(const kesl_popup_menu_item&) const = default;
};

// A popup name as a menu label shows it as sent: "&" doubled so that no
// mnemonic appears, and cut at a tab so that no accelerator does.
std::string kesl_popup_menu_label(const std::string& name);

class kesl_popup_manager_model {
 public:
  static constexpr int max_popups = 64;
  static constexpr std::size_t max_name = 99;
  static constexpr std::size_t max_command = 255;
  static constexpr int default_columns = 80;
  static constexpr int default_rows = 24;
  static constexpr int first_menu_id = 96;
  static constexpr int max_menu_items = 16;
  static constexpr int not_connected_id = 112;
  static constexpr int reset_positions_id = 113;

  // Null unless the popup was made; `result` (optional) says why not. Bad
  // definitions are logged.
  const kesl_popup_entry* create(const kesl_popup_request& request, kesl_popup_create_result* result = nullptr);

  // Null when none matches. Names compare byte for byte.
  kesl_popup_entry* find(const std::string& name);
  kesl_popup_entry* find_by_menu_id(int id);
  kesl_popup_entry* find_by_serial(int serial);
  // The n-th popup (from 1) counting from the newest through the button list
  // and then the menu-only list.
  kesl_popup_entry* nth_from_newest(int n);

  // Newest first.
  std::vector<kesl_popup_entry*> button_list();
  std::vector<kesl_popup_entry*> menu_only_list();
  // Both lists, each newest first, buttons before menu-only.
  std::vector<kesl_popup_entry*> all();
  std::size_t size() const { return entries_.size(); }

  // Every popup gone, the menu back to "Not Connected", item count 0.
  void close_all();

  // The "&Popups" menu as it stands, top to bottom.
  std::vector<kesl_popup_menu_item> menu() const;

 private:
  std::vector<std::unique_ptr<kesl_popup_entry>> entries_;  // in order of creation
  int menu_items_made_ = 0;
  int next_serial_ = 1;
};

struct kesl_popup_display {
  int width = 640;
  int height = 480;
};

// The display size the toolkit reported, with 640 x 480 standing in for a
// width or height of 0 or less (logged).
kesl_popup_display kesl_popup_display_size(int width, int height);

struct kesl_popup_size {
  int width = 1;
  int height = 1;
  bool operator==(const kesl_popup_size&) const = default;
};

// columns x character width by rows x line height plus half a line, columns
// and rows at least 1, computed without overflow and capped to the display.
kesl_popup_size kesl_popup_size_from_font(int columns, int rows, int char_width, int line_height,
                                          const kesl_popup_display& display);
// A stored size, at least 1 x 1 and at most the display.
kesl_popup_size kesl_popup_stored_size(int width, int height, const kesl_popup_display& display);

struct kesl_popup_position {
  int x = 0;
  int y = 0;
  bool x_reset = false;
  bool y_reset = false;
  bool operator==(const kesl_popup_position&) const = default;
};

inline constexpr int kesl_popup_home = 48;

// Where a popup being opened goes: an x that leaves less than half the
// window on the display, or a y above it or within 20 pixels of its bottom,
// goes back to 48 (logged).
kesl_popup_position kesl_popup_edge_reset(int x, int y, int width, const kesl_popup_display& display);
