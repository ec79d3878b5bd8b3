#pragma once
// The channel routing's port played by a bare tab model: tabs are records
// that collect their text and marks, inserted, selected and laid out the
// way the tabbed window does it, without windows.

#include <memory>
#include <string>
#include <vector>

#include "display/channel_routing.h"
#include "widgets/tab_model.h"

struct model_channel_tab : kesl_tab_entry {
  std::string name;
  bool combined = false;
  std::string text;
  bool new_text = false;
};

class tab_model_channel_host : public kesl_channel_host {
 public:
  kesl_tab_model tabs;
  kesl_channel_routing routing{*this};
  std::vector<std::unique_ptr<model_channel_tab>> made;

  kesl_tab_entry* create_tab(const std::string& name, bool combined) override {
    auto tab = std::make_unique<model_channel_tab>();
    tab->name = name;
    tab->combined = combined;
    tab->page = tabs.page();
    made.push_back(std::move(tab));
    return made.back().get();
  }
  void insert_tab(kesl_tab_entry* tab, kesl_tab_entry* reference) override {
    if (reference)
      tabs.add_before(tab, reference);
    else
      tabs.add_after(tab, nullptr);
    tabs.make_current_valid();  // what showing the window does
  }
  const kesl_tab_entry* current_tab() const override { return tabs.current(); }
  void show_text(kesl_tab_entry* tab, const char* text, std::size_t length) override {
    as_tab(tab)->text.append(text, length);
  }
  void mark_new_text(kesl_tab_entry* tab) override { as_tab(tab)->new_text = true; }

  // A click on the tab.
  void select(kesl_tab_entry* tab) {
    tabs.select(tab);
    tabs.make_current_valid();
    if (tabs.current() == tab) as_tab(tab)->new_text = false;
  }
  void clear_all() {
    routing.forget_all();
    tabs.remove_all();
    made.clear();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const kesl_tab_entry* tab : tabs.tabs()) out.push_back(as_tab(tab)->name);
    return out;
  }
  model_channel_tab* find(const std::string& name) const {
    for (kesl_tab_entry* tab : tabs.tabs())
      if (as_tab(tab)->name == name) return as_tab(tab);
    return nullptr;
  }
  static model_channel_tab* as_tab(const kesl_tab_entry* tab) {
    return static_cast<model_channel_tab*>(const_cast<kesl_tab_entry*>(tab));
  }
};
