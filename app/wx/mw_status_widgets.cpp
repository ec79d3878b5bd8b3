/*
 * Builds the main window's status bar, status display and group display as children of the parent
 * window, and serves as the session's status-view and group-view port by passing each call on to
 * the matching widget. Setting changes arrive through the config subscription taken in the
 * constructor and dropped in the destructor. A change that can alter size or visibility ends in
 * the relayout callback, and the window's later apply_layout call then places each widget in its
 * tile. The bars react to settings only while the logged_in callback says a character is in the
 * game.
 */
#include "app/wx/mw_status_widgets.h"

#include <algorithm>
#include <utility>

#include "app/wx/builtin_images.h"
#include "config/tessel_config.h"
#include "widgets/wx/group_display.h"
#include "widgets/wx/image_bitmap.h"
#include "widgets/wx/sky_bar.h"
#include "widgets/wx/status_bar.h"
#include "widgets/wx/status_display.h"

namespace {

// Converts the built-in images to bitmaps on each call: the scroll-lock image plus one bitmap per
// slot of the icons array, so the built-in icon table is indexed up to that array's size and needs
// at least as many entries.
kesl_status_bar_images status_bar_images() {
  const kesl_builtin_bitmaps& builtin = kesl_builtin_images();
  kesl_status_bar_images images;
  images.scroll_lock = kesl_bitmap_from_image(builtin.scroll_lock);
  for (std::size_t i = 0; i < images.icons.size(); ++i)
    images.icons[i] = kesl_bitmap_from_image(builtin.status_icons[i]);
  return images;
}

// Casts to kesl_embedded_window without a check, so callers pass only widgets built as that kind;
// dx and dy shift a tile whose rectangle is given relative to another window.
void place(wxWindow& window, const kesl_layout::tile& tile, int dx, int dy) {
  auto* embedded = static_cast<kesl_embedded_window*>(&window);
  embedded->set_rect(tile.r.x + dx, tile.r.y + dy, tile.r.width, tile.r.height);
}

}  // namespace

kesl_mw_status_widgets::kesl_mw_status_widgets(wxWindow& parent, TesselConfig& config,
                                               std::function<void()> relayout,
                                               std::function<bool()> logged_in)
    : config_(config), relayout_(std::move(relayout)), logged_in_(std::move(logged_in)) {
  // The widgets are wxWidgets children of the parent, which destroys them with itself, so they are
  // held as plain pointers and never deleted here; their names are what the test control looks
  // windows up by.
  status_bar_ = new kesl_status_bar(&parent, wxID_ANY, "main status bar");
  status_bar_->sky_bar()->SetName("main sky bar");
  status_bar_->set_images(status_bar_images());
  status_display_ = new kesl_status_display(&parent, wxID_ANY, "main status display");
  group_display_ = new kesl_group_display(&parent, wxID_ANY, "main group display");

  // Nothing of the game shows before a character is in it.
  status_bar_->reset(config_.get_sky_bar() != 0);
  status_display_->reset();
  group_display_->clear();
  // The three status display parts are taken from the settings before subscribing, so the display
  // starts in step with them.
  status_display_settings_changed();
  group_display_->set_display_mode(config_.get_group_status_display());
  group_display_->set_inverted_bars(config_.get_group_status_inverted_bars() != 0);
  // Subscribing last means setting_changed cannot run before all three widgets exist.
  config_.subscribe(*this);
}

kesl_mw_status_widgets::~kesl_mw_status_widgets() { config_.unsubscribe(*this); }

kesl_sky_bar* kesl_mw_status_widgets::sky_bar() const { return status_bar_->sky_bar(); }

int kesl_mw_status_widgets::group_height() const {
  // An empty group counts as height 0 even if its computed height is larger, so the layout gives
  // it no room.
  return group_display_->members().empty() ? 0 : group_display_->computed_height();
}

void kesl_mw_status_widgets::apply_layout(const kesl_layout::result& layout) {
  if (layout.status_bar.shown)
    place(*status_bar_, layout.status_bar, 0, 0);
  else
    status_bar_->Hide();
  if (layout.status_display.shown)
    place(*status_display_, layout.status_display, 0, 0);
  else
    status_display_->Hide();

  // In layout 0 the group sits over the main display's top right corner; in
  // the others it has its own tile in the left column.
  const kesl_layout::tile* group = &layout.group_display;
  int dx = 0;
  int dy = 0;
  // The embedded tile's rectangle is relative to the main display, so the main display's origin is
  // added: a main display at (200, 30) and an embedded tile at (500, 0) put the group at (700,
  // 30).
  if (layout.embedded_group_display.shown) {
    group = &layout.embedded_group_display;
    dx = layout.main_display.r.x;
    dy = layout.main_display.r.y;
  }
  // Placement mode is 2 for the embedded tile and 1 for the column tile.
  group_display_->set_placement_mode(layout.embedded_group_display.shown ? 2 : 1);
  // The group shows only when its tile shows, it has members and its display mode is not 0; Raise
  // keeps it above the main display it may overlap.
  if (group->shown && !group_display_->members().empty() && group_display_->display_mode() != 0) {
    place(*group_display_, *group, dx, dy);
    group_display_->Show();
    group_display_->Raise();
  } else {
    group_display_->Hide();
  }
}

void kesl_mw_status_widgets::scroll_lock_changed(bool locked) { status_bar_->set_scroll_locked(locked); }

void kesl_mw_status_widgets::flash_status_display() { status_display_->start_flash(); }

bool kesl_mw_status_widgets::status_display_wanted() const {
  // Wanted when any of the three parts is enabled; all three off leaves nothing to show.
  return config_.get_hpbar_enable() || config_.get_exp_display() || config_.get_enemy_hpbar_enable();
}

// The layout gives the bars their room from the settings alone, so showing
// or hiding one needs no new layout (which would also release a held
// scrollback).
void kesl_mw_status_widgets::show_status_bar(bool on) { status_bar_->Show(on); }

void kesl_mw_status_widgets::show_sky_bar(bool on) { sky_bar()->Show(on); }

void kesl_mw_status_widgets::show_status_display(bool on) { status_display_->Show(on); }

void kesl_mw_status_widgets::status_display_settings_changed() {
  // The parts go in the same order as in status_display_wanted: hit points bar, experience, enemy
  // bar.
  status_display_->set_parts({config_.get_hpbar_enable() != 0, config_.get_exp_display() != 0,
                              config_.get_enemy_hpbar_enable() != 0});
}

void kesl_mw_status_widgets::hide_opponent_bar() {
  // A null name with a percentage of -1 clears the opponent.
  status_display_->set_enemy(nullptr, -1);
  status_display_->refresh();
}

void kesl_mw_status_widgets::repaint_status_display(const kesl_status_values& values) {
  kesl_status_display_values& shown = status_display_->values();
  shown.hp = values.hp;
  shown.max_hp = values.max_hp;
  shown.mana = values.mana;
  shown.max_mana = values.max_mana;
  shown.move = values.move;
  shown.max_move = values.max_move;
  // Copies the whole session array, so the display's exp array must hold at least as many entries.
  std::copy(std::begin(values.exp), std::end(values.exp), std::begin(shown.exp));
  // The session stores "(no enemy)" for none; the display keeps its own text for that.
  const bool no_enemy = values.enemy_hp_percent < 0 && values.enemy_name == kesl_status_display_values::no_enemy;
  status_display_->set_enemy(no_enemy ? nullptr : values.enemy_name.c_str(), values.enemy_hp_percent);
  status_display_->refresh();
}

void kesl_mw_status_widgets::set_sky_and_time(const tessel_rpc::sky_and_time& sky) {
  status_bar_->set_sky_and_time(sky.printed_time_of_day_string().c_str(), sky.outdoors() != 0,
                                sky.sky_visible() != 0, sky.overcast() != 0, sky.minute_of_day());
}

void kesl_mw_status_widgets::set_status_icons(const int (&icons)[5]) { status_bar_->set_icons(icons); }

void kesl_mw_status_widgets::repaint_status_bar() { status_bar_->refresh(); }

void kesl_mw_status_widgets::show_ping(int my_latency) { status_bar_->set_ping(my_latency); }

// Leaves the group display alone; clear handles that.
void kesl_mw_status_widgets::reset() {
  status_bar_->reset(config_.get_sky_bar() != 0);
  status_display_->reset();
}

void kesl_mw_status_widgets::parse(const char* data, std::size_t length) {
  // The visibility is read before and after update because update itself may show or hide the
  // panel.
  const bool was_shown = group_display_->IsShown();
  const bool height_changed = group_display_->update(data, length);
  const bool now_shown = group_display_->IsShown();
  // A panel that update showed appears once the layout has given it its tile.
  if (now_shown && !was_shown) group_display_->Hide();
  // A new layout is asked for only when the panel's height or visibility changed, not for every
  // group message.
  if (height_changed || was_shown != now_shown) relayout_();
}

void kesl_mw_status_widgets::clear() {
  group_display_->clear();
  // Clearing always asks for a layout, since the group's height drops to 0.
  relayout_();
}

void kesl_mw_status_widgets::setting_changed(const kesl_setting_change& change) {
  // Outside the game the bars stay as they are, but the status display's parts and the group's
  // mode are still updated so they are right at login.
  const bool in_game = logged_in_();
  switch (change.setting) {
    case kesl_setting::status_bar:
      if (in_game) status_bar_->Show(change.value != 0);
      break;
    case kesl_setting::sky_bar:
      if (in_game) sky_bar()->Show(change.value != 0);
      break;
    case kesl_setting::exp_display:
    case kesl_setting::hpbar_enable:
    case kesl_setting::enemy_hpbar_enable:
      status_display_settings_changed();
      if (in_game) status_display_->Show(status_display_wanted());
      break;
    case kesl_setting::group_status_display:
      group_display_->set_display_mode(change.value);
      break;
    case kesl_setting::group_status_inverted_bars:
      group_display_->set_inverted_bars(change.value != 0);
      // Inverted bars change only how the group draws, not its size, so this returns without
      // asking for a layout.
      return;
    default:
      // Other settings do not concern these widgets and need no layout.
      return;
  }
  // Each show, part or mode change above can change which tiles the layout gives out.
  relayout_();
}
