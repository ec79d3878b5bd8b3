/*
 * Copies plain text to and from the system clipboard, passing it both ways through
 * kesl_utf8_to_ascii and opening the clipboard through a retry loop.
 */
#include "display/wx/clipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/log.h>

#include <memory>

#include "core/clock.h"
#include "core/log.h"
#include "core/translit.h"

namespace {

constexpr int convert_bytes = 500000;
// 300 tries 10 ms apart make the three seconds.
constexpr int open_tries = 300;
constexpr int retry_sleep_ms = 10;

std::string to_ascii(const char* text) {
  auto buffer = std::make_unique<char[]>(convert_bytes);
  const int length = kesl_utf8_to_ascii(text, buffer.get(), convert_bytes);
  // A zero or negative length from the conversion gives an empty string.
  return std::string(buffer.get(), static_cast<size_t>(length > 0 ? length : 0));
}

bool open_clipboard() {
  for (int attempt = 0; attempt < open_tries; ++attempt) {
    if (wxTheClipboard->Open()) return true;
    kesl_sleep_ms(retry_sleep_ms);
  }
  return false;
}

}  // namespace

bool set_clipboard_data(const char* text) {
  wxLogNull quiet;  // the toolkit's own error boxes stay away
  const std::string ascii = to_ascii(text ? text : "");
  if (!open_clipboard()) {
    kesl_log_at(2, "Error in set_clipboard_data(), unable to open clipboard.\n");
    return false;
  }
  // Every byte is 7-bit now, so it is its own character.
  const bool placed = wxTheClipboard->SetData(new wxTextDataObject(wxString::FromAscii(ascii.c_str())));
  // Closed whether or not SetData succeeded.
  wxTheClipboard->Close();
  return placed;
}

bool get_clipboard_data(std::string* text) {
  // Cleared first, so any early return or a clipboard without text leaves it empty.
  text->clear();
  wxLogNull quiet;
  if (!open_clipboard()) {
    kesl_log_at(2, "Error in get_clipboard_data(), unable to open clipboard.\n");
    return false;
  }
  if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data)) {
      const wxString received = data.GetText();
      *text = to_ascii(received.utf8_string().c_str());
    }
  }
  wxTheClipboard->Close();
  // True once the clipboard opened, even if it held no text.
  return true;
}
