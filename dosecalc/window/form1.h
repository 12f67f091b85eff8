#pragma once

#include "ui_form1.h"

#include "dosecalc/marks/marks.h"

#include "common/guard/controlmarks.h"
#include "common/guard/stalelook.h"
#include "common/guard/workingrecord.h"

#include <QWidget>

#include <QList>
#include <QString>
#include <QStringList>

class QGroupBox;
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

    // A box of a panel: what it holds, which names it in its marks and in the record, and the
    // text it starts with, which the panel's clearing puts back.
    struct InputBox {
        QLineEdit *box;
        dosecalc::Input input;
        QString cleared;
    };
    // A figure of a panel: its label, the heading that names it in the record, and its unit.
    struct Figure {
        FigureLabel *label;
        QLabel *name;
        QString unit;
    };
    // A panel as the one table that its marks, stale looks, clearing, fault handling and record
    // read: its frame, its boxes in the order of the Enter cycle, its figures, the recalculation
    // that every change of a box runs, and the formulas that the record writes.
    struct Panel {
        QGroupBox *frame;
        QList<InputBox> boxes;
        QList<Figure> figures;
        void (Form1::*recalculate)();
        QStringList formulas;
    };
    // What one recalculation of a panel writes into its figures.
    class FigureWriter;

    void connectPanel(const Panel &panel);
    void clearPanel(const Panel &panel);
    common::Working working() const;

    Panel m_area;
    Panel m_carboplatin;
    // Doubtful inputs and doses above the usual clearance cap; the figures stay as they are.
    common::ControlMarks m_marks;
    common::StaleLook m_stale;
};
