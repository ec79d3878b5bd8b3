/*
 * Drives each registered component through start, record_geometry and stop; started_ makes
 * start_all and stop_all alternate, so a repeated call does nothing.
 */
#include "app/component_list.h"

#include <algorithm>

void kesl_component_list::remove(kesl_component& component) {
  // Erases every entry of this component, so one added twice goes entirely.
  components_.erase(std::remove(components_.begin(), components_.end(), &component), components_.end());
}

void kesl_component_list::start_all() {
  if (started_) return;
  started_ = true;
  for (kesl_component* component : components_) component->start();
}

void kesl_component_list::record_geometry_all() {
  for (kesl_component* component : components_) component->record_geometry();
}

void kesl_component_list::stop_all() {
  if (!started_) return;
  started_ = false;
  for (auto it = components_.rbegin(); it != components_.rend(); ++it) (*it)->stop();
}
