#pragma once
// Names native controls for screen readers. The toolkit gives each native
// control an accessibility object with a role (an edit field is "text"), but
// a field without a label beside it has no name, so a screen reader says
// only "text". These calls reach the toolkit's accessibility objects, which
// the desktop's accessibility bus exports.

#include <string>

class wxWindow;

// Gives the control's accessibility object a name. False when the toolkit
// has no accessibility object for it.
bool kesl_set_accessible_name(wxWindow* control, const char* name);
// What the accessibility tree holds for the control: its name and the name
// of its role ("" when there is no accessibility object).
std::string kesl_accessible_name(wxWindow* control);
std::string kesl_accessible_role(wxWindow* control);
