#pragma once

#include "ui_form1.h"

#include "dosecalc/marks/marks.h"

#include "common/guard/controlmarks.h"
#include "common/guard/stalelook.h"
#include "common/guard/workingrecord.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;

// Quarvel's main window: the body surface area panel and the carboplatin panel, recomputed on
// every keystroke. Every figure lives in the controls; nothing is carried between events.
//
//   Option1, Frame1   the body surface area panel
//     Text1           height, cm
//     Text2           weight, kg
//     Text3           dose per m², mg/m²
//     Label12         body surface area, m²
//     Label15         dose, mg
//     Command1        clears the panel
//   Option2, Frame2   the carboplatin panel
//     Text4           age, years
//     Text5           weight, kg
//     Text6           serum creatinine, μmol/L
//     Text7           target AUC, mg/ml/min (5 at start)
//     Label26         man's creatinine clearance, ml/min
//     Label28         woman's creatinine clearance, ml/min
//     Label32         man's carboplatin dose, mg
//     Label34         woman's carboplatin dose, mg
//     Command2        clears the panel
//     Command3        opens Form2, how the dose is computed
//     Label37         the heading of the woman's clearance, a link to the web site
//   Command5          opens Form3, the About window
//   Command4          ends the program
//   Label11           who made the program
class Form1 : public QWidget, private Ui::Form1 {
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

private:
    void Option1_Click();
    void Option2_Click();
    void RecalculateArea();
    void RecalculateCarboplatin();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Label37_Click();

    // Result labels: a figure written by the running recalculation is current; when the
    // recalculation stops at a fault, the labels it did not reach no longer belong to the boxes
    // and are shown as stale until they are written or cleared again.
    void showResult(FigureLabel *label, double value);
    void clearResult(FigureLabel *label);
    void markUnwrittenStale(qsizetype first, qsizetype count);

    void markInput(QLineEdit *box, dosecalc::Input input);
    common::Working working() const;
    common::RecordedInput recorded(QLineEdit *box, dosecalc::Input input) const;
    common::RecordedResult recorded(const QLabel *name, const QString &unit, QLabel *shown) const;

    // Label12, Label15 of the area panel, then Label26, Label28, Label32, Label34 of the
    // carboplatin panel, in the order their recalculation writes them.
    std::array<FigureLabel *, 6> m_results;
    // How many result labels the running recalculation has written.
    qsizetype m_resultsWritten = 0;
    // Doubtful inputs and doses above the usual clearance cap; the figures stay as they are.
    common::ControlMarks m_marks;
    common::StaleLook m_stale;
};
