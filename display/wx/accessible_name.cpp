#include "display/wx/accessible_name.h"

#include <dlfcn.h>

#include <wx/window.h>

namespace {

// The accessibility interface of the toolkit's own libraries, which the
// process has loaded already; looked up by name so that building needs no
// toolkit headers beyond the widget library's.
struct accessibility_calls {
  using get_accessible_fn = void* (*)(void* widget);
  using set_name_fn = void (*)(void* object, const char* name);
  using get_name_fn = const char* (*)(void* object);
  using get_role_fn = int (*)(void* object);
  using role_name_fn = const char* (*)(int role);

  get_accessible_fn get_accessible = nullptr;
  set_name_fn set_name = nullptr;
  get_name_fn get_name = nullptr;
  get_role_fn get_role = nullptr;
  role_name_fn role_name = nullptr;

  accessibility_calls() {
    get_accessible = reinterpret_cast<get_accessible_fn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_accessible"));
    set_name = reinterpret_cast<set_name_fn>(dlsym(RTLD_DEFAULT, "atk_object_set_name"));
    get_name = reinterpret_cast<get_name_fn>(dlsym(RTLD_DEFAULT, "atk_object_get_name"));
    get_role = reinterpret_cast<get_role_fn>(dlsym(RTLD_DEFAULT, "atk_object_get_role"));
    role_name = reinterpret_cast<role_name_fn>(dlsym(RTLD_DEFAULT, "atk_role_get_name"));
  }
  bool complete() const { return get_accessible && set_name && get_name && get_role && role_name; }
};

const accessibility_calls& calls() {
  static const accessibility_calls found;
  return found;
}

void* accessible_of(wxWindow* control) {
  if (!control || !calls().complete()) return nullptr;
  // The widget that takes the keyboard (a multi-line field's text view, not
  // its scrolled frame) is the one a screen reader lands on.
  void* widget = control->GetConnectWidget();
  return widget ? calls().get_accessible(widget) : nullptr;
}

}  // namespace

bool kesl_set_accessible_name(wxWindow* control, const char* name) {
  void* object = accessible_of(control);
  if (!object) return false;
  calls().set_name(object, name ? name : "");
  return true;
}

std::string kesl_accessible_name(wxWindow* control) {
  void* object = accessible_of(control);
  const char* name = object ? calls().get_name(object) : nullptr;
  return name ? name : "";
}

std::string kesl_accessible_role(wxWindow* control) {
  void* object = accessible_of(control);
  const char* role = object ? calls().role_name(calls().get_role(object)) : nullptr;
  return role ? role : "";
}
