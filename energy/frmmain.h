#pragma once

#include "ui_frmmain.h"

#include "energy/marks.h"

#include "common/guard/controlmarks.h"
#include "common/guard/stalelook.h"
#include "common/guard/workingrecord.h"

#include <QWidget>

#include <array>

namespace common {
class Fault;
}

// Kelvio's only window: sex, weight, height and age in, resting energy expenditure out. Doubtful
// boxes are marked as the user types; a result whose boxes or sex changed since looks stale until
// the next press computes; the working is copied or printed by key or context menu.
//
//   Option1, Option2  man, woman
//   Text1             weight, kg
//   Text2             height, cm
//   Text3             age, years
//   Command1          computes (its caption "REE（Kcal/d）")
//   Text4             resting energy expenditure, kcal per day
//   Label4            who made the program
class frmmain : public QWidget, private Ui::frmmain {
    Q_OBJECT

public:
    explicit frmmain(QWidget *parent = nullptr);

private:
    void Command1_Click();

    // What the user is told when the calculation stops at a fault.
    void answerFault(const common::Fault &fault);

    // Text4 no longer answers the boxes: greyed, with the warning, until the next result.
    void markResultStale();
    // Text4 answers the boxes again, marked with the marks of the boxes it came from.
    void markResultCurrent();
    common::Working working() const;

    // A box and what it holds, which names it in its marks, its messages and the record.
    struct InputBox {
        QLineEdit *box;
        energy::Quantity quantity;
    };
    // The boxes in the order the equation reads them: the one list of them that the marks, the
    // stale look, the check for empty boxes, the answer to a fault and the record all read.
    std::array<InputBox, 3> inputs() const;

    common::ControlMarks m_marks;
    common::StaleLook m_stale;
};
