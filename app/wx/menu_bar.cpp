/*
 * Turns the static menu table into a wxMenuBar and keeps its check and radio marks and its map
 * items in step with the settings. value_of supplies each item's current setting value, and
 * kesl_menu_item_marked decides whether that value marks the item. Refreshing and enabling walk
 * the same table and find the items again by id.
 */
#include "app/wx/menu_bar.h"

#include <wx/menu.h>

#include <vector>

namespace {

wxItemKind item_kind(kesl_menu_kind kind) {
  switch (kind) {
    case kesl_menu_kind::check: return wxITEM_CHECK;
    case kesl_menu_kind::radio: return wxITEM_RADIO;
    default: return wxITEM_NORMAL;
  }
}

void mark(wxMenuItem* item, const kesl_menu_item& entry, const kesl_menu_setting_value& value_of) {
  if (entry.kind != kesl_menu_kind::check && entry.kind != kesl_menu_kind::radio) return;
  // A radio item cannot be unchecked directly; checking the chosen one of
  // its group clears the others.
  bool marked = kesl_menu_item_marked(entry, value_of(entry));
  // For example, a radio item whose value does not mark it stays untouched, while a check item is
  // set either way.
  if (entry.kind == kesl_menu_kind::check || marked) item->Check(marked);
}

wxMenu* build_menu(const kesl_menu& menu, const kesl_menu_setting_value& value_of, bool automap_on) {
  auto* top = new wxMenu;
  // This is a stack of menus being filled. A submenu entry pushes a new menu, and its end pops it
  // and appends it to the one below under the submenu's label.
  std::vector<wxMenu*> open = {top};
  const char* submenu_label = nullptr;
  for (const kesl_menu_item& entry : menu.items) {
    wxMenu* current = open.back();
    switch (entry.kind) {
      case kesl_menu_kind::separator: current->AppendSeparator(); break;
      case kesl_menu_kind::submenu:
        open.push_back(new wxMenu);
        submenu_label = entry.label;
        break;
      case kesl_menu_kind::end_submenu: {
        wxMenu* sub = open.back();
        open.pop_back();
        open.back()->AppendSubMenu(sub, wxString::FromUTF8(submenu_label));
        break;
      }
      default: {
        wxMenuItem* item = current->Append(entry.id, wxString::FromUTF8(entry.label), wxEmptyString,
                                           item_kind(entry.kind));
        mark(item, entry, value_of);
        // The item is greyed when the table disables it, or when it needs the automap and the
        // automap is off.
        if (!entry.enabled || (entry.needs_automap && !automap_on)) item->Enable(false);
        break;
      }
    }
  }
  return top;
}

}  // namespace

wxMenuBar* kesl_build_menu_bar(const kesl_menu_setting_value& value_of, bool automap_on) {
  auto* bar = new wxMenuBar;
  for (const kesl_menu& menu : kesl_menu_bar_table())
    bar->Append(build_menu(menu, value_of, automap_on), wxString::FromUTF8(menu.title));
  return bar;
}

void kesl_refresh_menu_marks(wxMenuBar& bar, const kesl_menu_setting_value& value_of) {
  for (const kesl_menu& menu : kesl_menu_bar_table())
    for (const kesl_menu_item& entry : menu.items) {
      // Entries whose id is not positive have no item to find.
      if (entry.id <= 0) continue;
      // An id may stand in two menus (the maps page): mark each.
      for (size_t m = 0; m < bar.GetMenuCount(); m++) {
        wxMenuItem* item = bar.GetMenu(m)->FindItem(entry.id);
        if (item) mark(item, entry, value_of);
      }
    }
}

void kesl_enable_map_items(wxMenuBar& bar, bool automap_on) {
  for (const kesl_menu& menu : kesl_menu_bar_table())
    for (const kesl_menu_item& entry : menu.items)
      if (entry.needs_automap) bar.Enable(entry.id, automap_on);
}
