#pragma once

#include <QString>

class QPrintPreviewDialog;
class QWidget;

namespace common::testing {

// Text to find on a printed sheet, and the sheet's own text, with every blank and line break
// taken out: the sheet wraps long lines where the page ends, and pdftotext spaces words as it
// sees fit. Characters whose glyph the font shares with another are folded too, since the PDF
// may name the other: an ideograph and its radical (入 as ⼊, 页 as ⻚), the full-width tilde and
// the wave dash.
QString compact(QString text);

// The print preview of the check sheet open over `window`, or null.
QPrintPreviewDialog *openPreview(const QWidget *window);

// Prints the preview's sheet as the print dialog's PDF output does and closes the preview; the
// sheet's compacted text (read back by pdftotext), or the empty text when it is not one A4 page.
QString printedSheet(QPrintPreviewDialog *shown);

} // namespace common::testing
