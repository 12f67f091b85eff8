#pragma once

#include "common/guard/workingrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The sheet on which a second clinician or a pharmacist checks a calculation's working and signs:
// one A4 page with the record as it is copied into the chart, under a heading, and lines for the
// signatures.
namespace common {

// A print preview of the sheet, window-modal over the parent and deleted when closed; from it the
// user prints, or saves a PDF through the print dialog's own PDF output. Qt's print support, which
// only this needs, is loaded with the sheet's module the first time; a start-up never pays for it.
void openCheckSheetPreview(QWidget *parent, const Working &working, const QDateTime &when);

// What the sheet's module is given: the record as the sheet sets it.
struct SheetContent {
    QString documentName;
    QStringList heading; // the program and panel, then the time
    QList<RecordSection> sections;
};

} // namespace common

// The sheet module's one entry point: opens the preview of the sheet.
extern "C" void desktrioOpenCheckSheetPreview(QWidget *parent, const common::SheetContent &sheet);
