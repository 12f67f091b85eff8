#pragma once

#include "common/guard/workingrecord.h"

#include <QDateTime>

class QPrinter;
class QWidget;

// The sheet on which a second clinician or a pharmacist checks a calculation's working and signs:
// one A4 page with the record as it is copied into the chart, under a heading, and lines for the
// signatures.
namespace common {

// Paints the sheet on the printer's first page.
void printCheckSheet(QPrinter *printer, const Working &working, const QDateTime &when);

// A print preview of the sheet, window-modal over the parent and deleted when closed; from it the
// user prints, or saves a PDF through the print dialog's own PDF output.
void openCheckSheetPreview(QWidget *parent, const Working &working, const QDateTime &when);

} // namespace common
