#pragma once

#include "energy/restingenergy.h"

#include "common/guard/workingrecord.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// What Kelvio says of its boxes without changing any figure: a text that is no number, a value
// no person has, a height typed in metres, a child's age for an equation made for adults; and
// what the record of its working says of the boxes and the equation. Plain code that touches no
// window; every sentence is in Chinese for the tooltip and the screen reader.
namespace energy {

enum class Quantity { Weight, Height, Age };

// The quantity as the user knows its box, 体重 …: in its marks, its messages and the record.
QString nameOf(Quantity quantity);

// Why the text of a box is doubtful, one sentence per reason; empty when nothing is. An empty
// box, and a number the user is still typing ("-", "."), give nothing.
QStringList inputMarks(Quantity quantity, QStringView text);

// The mark on a result computed from a box that was marked for `reason`.
QString resultMark(Quantity quantity, const QString &reason);

// The box for the record of the working: as typed, and the number strict reading gives.
common::RecordedInput recordedInput(Quantity quantity, const QString &typed, const QStringList &marks);

// "REE（男）＝66 + 13.7×体重 + 5×身高 − 6.8×年龄 …": the equation with the sex's coefficients.
QString formulaLine(Sex sex);

} // namespace energy
