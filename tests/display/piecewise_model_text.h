#pragma once
// An ANSI display on a text model that hands the model each piece of text
// through append_text(), as any other view gets it, instead of a block at a
// time (and whose render list keeps its own copies): what the model holds
// must come out the same either way.

#include "display/ansi_model_text.h"

class piecewise_model_text : public kesl_ansi_model_text {
 public:
  using kesl_ansi_model_text::kesl_ansi_model_text;

 protected:
  kesl_text_model* output_model() override { return nullptr; }
};
