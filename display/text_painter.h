#pragma once
// Draws the visible rows of a text model into a back buffer with a glyph
// font: rows from the bottom up ending at the view position, the selection
// on a dark grey background, and the frame in its normal or locked colours.
// Between paints it erases only what each row covered last time.

#include "display/text_model.h"
#include "widgets/bitmap.h"
#include "widgets/glyph_table.h"

// The caller holds the model's mutex.
void kesl_text_paint(kesl_text_model& model, kesl_bitmap& bitmap, const kesl_glyph_table& glyphs);
