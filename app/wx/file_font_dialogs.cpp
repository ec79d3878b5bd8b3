/*
 * Supplies the toolkit's modal save and font dialogs through the kesl_file_font_dialogs interface,
 * from one static instance.
 */
#include "app/wx/file_font_dialogs.h"

#include <wx/filedlg.h>
#include <wx/fontdlg.h>

namespace {

class toolkit_dialogs : public kesl_file_font_dialogs {
 public:
  bool choose_log_file(wxWindow* parent, std::string* path, bool* plain_text) override {
    wxFileDialog dialog(parent, "Save Logfile", "", "", "Save as HTML|*.html|Save as Plain Text|*.txt",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    // Cancel leaves path and plain_text untouched; filter index 1 is the second entry, "Save as
    // Plain Text".
    if (dialog.ShowModal() != wxID_OK) return false;
    *path = dialog.GetPath().utf8_string();
    *plain_text = dialog.GetFilterIndex() == 1;
    return true;
  }

  bool choose_font(wxWindow* parent, const wxFont& start, wxFont* chosen) override {
    wxFontData data;
    data.SetInitialFont(start);
    wxFontDialog dialog(parent, data);
    if (dialog.ShowModal() != wxID_OK) return false;
    *chosen = dialog.GetFontData().GetChosenFont();
    // Even after OK, an invalid chosen font counts as no choice.
    return chosen->IsOk();
  }
};

}  // namespace

kesl_file_font_dialogs& kesl_toolkit_file_font_dialogs() {
  static toolkit_dialogs dialogs;
  return dialogs;
}
