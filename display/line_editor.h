#pragma once
// The editing surface the command line logic works on: the text, the caret
// and the selection of one input line. The window implements it over the
// toolkit's edit control; kesl_plain_line_editor keeps it in memory, which is
// all the history and key logic needs to be exercised without a display.
// Positions count characters (wide characters), from 0 to the text length.

#include <string>

class kesl_line_editor {
 public:
  virtual ~kesl_line_editor() = default;
  virtual std::wstring text() const = 0;
  // Replaces the whole text; the caret goes to its end, nothing is selected.
  virtual void set_text(const std::wstring& text) = 0;
  virtual long caret() const = 0;
  // Moves the caret and removes the selection.
  virtual void set_caret(long position) = 0;
  // The selected range [from, to); false when nothing is selected.
  virtual bool selection(long* from, long* to) const = 0;
  virtual void select_all() = 0;
  // Puts `text` in place of the selection, or at the caret when nothing is
  // selected; the caret ends after the inserted text.
  virtual void insert(const std::wstring& text) = 0;
  // The text colours that make typed text visible or invisible.
  virtual void apply_normal_style() = 0;
  virtual void apply_hidden_style() = 0;

  long length() const { return static_cast<long>(text().size()); }
  bool caret_at_end() const { return caret() >= length(); }
  bool caret_at_start() const { return caret() <= 0; }
  bool has_selection() const {
    long from = 0;
    long to = 0;
    return selection(&from, &to);
  }
  // The whole, non-empty text is selected.
  bool all_selected() const;
};

// An in-memory input line.
class kesl_plain_line_editor : public kesl_line_editor {
 public:
  std::wstring text() const override { return text_; }
  void set_text(const std::wstring& text) override;
  long caret() const override { return caret_; }
  void set_caret(long position) override;
  bool selection(long* from, long* to) const override;
  void select_all() override;
  // Selects [from, to) and puts the caret at `to`.
  void select(long from, long to);
  void insert(const std::wstring& text) override;
  void apply_normal_style() override { hidden_style = false; }
  void apply_hidden_style() override { hidden_style = true; }

  bool hidden_style = false;

 private:
  std::wstring text_;
  long caret_ = 0;
  long selection_from_ = 0;
  long selection_to_ = 0;
};
