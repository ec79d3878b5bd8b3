/*
 * Lays a panel with a label, a search field and a notice over the view and drives a
 * kesl_scrollback_search from the field's text. Each edit of the field restarts the search from
 * origin_ and steps to the first older match; Enter, Up and Down then step with previous() and
 * next(). Every step ends in show(), which either sets a notice or locks the view on the match and
 * calls the found hook. The highlighter is added to the view's model on open and removed on close
 * or destruction, but not once the view is being destroyed.
 */
#include "display/wx/find_line.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "display/wx/accessible_name.h"
#include "display/wx/textctrl.h"

// Members are built in declaration order: lines_ reads the view's model, search_ works over
// lines_, and highlighter_ over search_.
kesl_find_line::kesl_find_line(kesl_textctrl& view)
    : wxPanel(&view, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "find line"),
      view_(view),
      lines_(view.model()),
      search_(lines_),
      highlighter_(search_) {
  label_ = new wxStaticText(this, wxID_ANY, "Find:");
  field_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                          wxDefaultValidator, "Find in scrollback");
  kesl_set_accessible_name(field_, "Find in scrollback");
  notice_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(140, -1));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(label_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
  row->Add(field_, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(notice_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
  SetSizer(row);
  field_->Bind(wxEVT_KEY_DOWN, &kesl_find_line::on_key, this);
  field_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    // While open() fills the field, filling_ keeps a text event from searching; open() then
    // searches once itself.
    if (!filling_) text_changed();
  });
  view_.Bind(wxEVT_SIZE, &kesl_find_line::on_view_size, this);
  // The view destroys its children only after its own parts are gone (its
  // text model among them): from then on nothing of it may be touched.
  view_.Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == &view_) view_alive_ = false;
    event.Skip();
  });
  // Built hidden; only open() shows it.
  Hide();
}

kesl_find_line::~kesl_find_line() {
  // Once the view is being destroyed its model is gone, so neither the unbind nor the highlighter
  // removal may run.
  if (!view_alive_) return;
  view_.Unbind(wxEVT_SIZE, &kesl_find_line::on_view_size, this);
  view_.model().remove_highlighter(&highlighter_);
}

void kesl_find_line::place() {
  const kesl_text_model& model = view_.model();
  const int inset = model.inset();
  // The width never drops below 1: with a text area of 100 and an inset of 60, 100 - 120 gives
  // -20, so 1 is used.
  const int width = std::max(model.text_area_width() - 2 * inset, 1);
  SetSize(inset, inset, width, GetBestSize().GetHeight());
  Layout();
}

void kesl_find_line::on_view_size(wxSizeEvent& event) {
  if (IsShown()) place();
  event.Skip();
}

void kesl_find_line::open(const std::string& text, size_t origin_line) {
  origin_ = origin_line;
  view_.model().add_highlighter(&highlighter_);
  // Placing and raising happen only when the line was hidden; reopening an open line keeps its
  // place.
  if (!IsShown()) {
    Show();
    place();
    Raise();
  }
  if (!text.empty()) {
    filling_ = true;
    field_->ChangeValue(wxString::From8BitData(text.data(), text.size()));
    filling_ = false;
    text_changed();
  }
  field_->SetFocus();
  field_->SetInsertionPointEnd();
}

void kesl_find_line::close() {
  if (!IsShown()) return;
  Hide();
  search_.stop();
  set_notice({});
  view_.model().remove_highlighter(&highlighter_);
  view_.follow_end();
  if (hooks_.closed) hooks_.closed();
}

void kesl_find_line::text_changed() {
  // A null buffer (a failed conversion) is taken as empty text.
  const wxCharBuffer typed = field_->GetValue().To8BitData();
  const std::string text(typed.data() ? typed.data() : "", typed.length());
  search_.start(text, false, origin_);
  // An empty field clears the notice and only repaints, so stale highlights go; no step is made.
  if (text.empty()) {
    set_notice({});
    view_.refresh();
    return;
  }
  // The first step is older: the newest match before the origin line.
  show(search_.previous(), not_found_notice);
}

bool kesl_find_line::previous() {
  if (!search_.active()) return false;
  // With a match current, a failed step means none further that way; with none current, nothing
  // matched at all.
  return show(search_.previous(), search_.current() ? no_more_notice : not_found_notice);
}

bool kesl_find_line::next() {
  if (!search_.active()) return false;
  return show(search_.next(), search_.current() ? no_more_notice : not_found_notice);
}

bool kesl_find_line::show(const std::optional<kesl_search_match>& match, const char* none_notice) {
  if (!match) {
    set_notice(none_notice);
    view_.refresh();
    if (hooks_.not_found) hooks_.not_found(none_notice);
    return false;
  }
  set_notice({});
  // Locks the view on the match's source line and column, which stops it following new text.
  view_.lock_on_source(match->line, match->column);
  if (hooks_.found) hooks_.found(lines_.line_text(match->line));
  return true;
}

void kesl_find_line::set_notice(const std::string& text) { notice_->SetLabel(wxString::FromUTF8(text)); }

std::string kesl_find_line::notice() const { return notice_->GetLabel().ToStdString(); }

// Handled keys return without Skip(), so the field never sees them; every other key reaches the
// field.
void kesl_find_line::on_key(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_ESCAPE: close(); return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      if (event.ShiftDown())
        next();
      else
        previous();
      return;
    case WXK_UP: previous(); return;
    case WXK_DOWN: next(); return;
    default: event.Skip();
  }
}
