#include "dosecalc/window/form1.h"

#include "dosecalc/formulas/formulas.h"
#include "dosecalc/window/entercycle.h"
#include "dosecalc/window/form2.h"
#include "dosecalc/window/form3.h"
#include "dosecalc/window/website.h"

#include "common/controlevents.h"
#include "common/credits.h"
#include "common/eventguard.h"
#include "common/guard/workingoffer.h"
#include "common/numerictext.h"
#include "common/singlewindow.h"
#include "common/windowsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVarLengthArray>

namespace {

const QString staleWarning = QStringLiteral("当前输入无法计算（数值无效或超出范围），"
                                            "此数字不是当前输入的计算结果，请勿使用。");

// Puts a raised "2" right after the text of its unit, whatever width the font gives that text.
void raiseAfter(QLabel *unit, QLabel *two)
{
    two->move(unit->geometry().right() + 1, two->y());
}

} // namespace

// Writes a recalculation's figures, each current as it is written. Those not written when the
// recalculation ends, because a fault stopped it before them, keep their text but no longer answer
// the boxes: they look stale until they are written or cleared again.
class Form1::FigureWriter {
public:
    FigureWriter(Form1 &form, const Panel &panel) : m_form(form), m_panel(panel) {}
    ~FigureWriter()
    {
        for (const Figure &figure : m_panel.figures) {
            if (!m_written.contains(figure.label))
                m_form.m_stale.set(figure.label, true);
        }
    }

    void write(FigureLabel *label, double value)
    {
        label->showFigure(common::DisplayText(value));
        m_form.m_stale.set(label, false);
        m_written.append(label);
    }

    FigureWriter(const FigureWriter &) = delete;
    FigureWriter &operator=(const FigureWriter &) = delete;

private:
    Form1 &m_form;
    const Panel &m_panel;
    QVarLengthArray<const FigureLabel *, 4> m_written;
};

Form1::Form1(QWidget *parent) : QWidget(parent), m_stale(m_marks, staleWarning)
{
    setupUi(this);
    Label9->setText(dosecalc::areaFormula());
    Label11->setText(QStringLiteral("软件制作：") + QString::fromUtf16(common::credits::authorName)
                     + QLatin1Char(' ') + QString::fromUtf16(common::credits::authorMail) + QLatin1Char('\n'));
    common::setUpWindow(this);
    raiseAfter(Label1, Label14);
    raiseAfter(Label13, Label7);

    using dosecalc::Input;
    m_area = {Frame1,
              {{Text1, Input::Height, Text1->text()},
               {Text2, Input::AreaWeight, Text2->text()},
               {Text3, Input::DosePerSquareMetre, Text3->text()}},
              {{Label12, Label6, QStringLiteral("m²")}, {Label15, Label21, QStringLiteral("mg")}},
              &Form1::RecalculateArea,
              dosecalc::areaFormulaLines()};
    m_carboplatin = {Frame2,
                     {{Text4, Input::Age, Text4->text()},
                      {Text5, Input::Weight, Text5->text()},
                      {Text6, Input::Creatinine, Text6->text()},
                      {Text7, Input::Auc, Text7->text()}},
                     {{Label26, Label27, QStringLiteral("ml/min")},
                      {Label28, Label37, QStringLiteral("ml/min")},
                      {Label32, Label31, QStringLiteral("mg")},
                      {Label34, Label33, QStringLiteral("mg")}},
                     &Form1::RecalculateCarboplatin,
                     dosecalc::carboplatinFormulaLines()};
    // The working of the visible panel, copied or printed by a key anywhere in the window, or
    // from the context menu of a panel, of its boxes and of its figures.
    QList<QWidget *> withMenus;
    for (const Panel *panel : {&m_area, &m_carboplatin}) {
        connectPanel(*panel);
        withMenus.append(panel->frame);
        for (const InputBox &input : panel->boxes)
            withMenus.append(input.box);
        for (const Figure &figure : panel->figures)
            withMenus.append(figure.label);
    }
    common::offerWorking(this, withMenus, [this] { return working(); });

    connect(Option1, &QRadioButton::clicked, this, common::guarded([this] { Option1_Click(); }));
    connect(Option2, &QRadioButton::clicked, this, common::guarded([this] { Option2_Click(); }));
    connect(Command1, &QPushButton::clicked, this, common::guarded([this] { Command1_Click(); }));
    connect(Command2, &QPushButton::clicked, this, common::guarded([this] { Command2_Click(); }));
    connect(Command3, &QPushButton::clicked, this, common::guarded([this] { Command3_Click(); }));
    connect(Command4, &QPushButton::clicked, this, common::guarded([this] { Command4_Click(); }));
    connect(Command5, &QPushButton::clicked, this, common::guarded([this] { Command5_Click(); }));
    common::onClick(Label37, [this] { Label37_Click(); });
}

void Form1::connectPanel(const Panel &panel)
{
    for (const Figure &figure : panel.figures) {
        figure.label->setToolTipDuration(-1);
        m_stale.watch(figure.label);
        m_marks.watch(figure.label);
    }

    // A fault that stops a recalculation is answered by the stale look of the figures it did not
    // write (FigureWriter), with no message: the user is still typing.
    const auto recalculate = common::guarded([this, run = panel.recalculate] { (this->*run)(); },
                                             [](const common::Fault &) {});
    QList<QLineEdit *> cycle;
    for (const InputBox &input : panel.boxes) {
        m_marks.watch(input.box);
        // Marks on a doubtful input follow every change of its box, whatever its recalculation
        // does. textChanged, unlike textEdited, also comes for a text that a handler assigns.
        connect(input.box, &QLineEdit::textChanged, this, common::guarded([this, input] {
                    m_marks.set(input.box, dosecalc::inputMarks(input.input, input.box->text()));
                }));
        connect(input.box, &QLineEdit::textChanged, this, recalculate);
        cycle.append(input.box);
    }
    dosecalc::cycleOnEnter(cycle);
}

void Form1::Option1_Click()
{
    Frame2->hide();
    Frame1->show();
}

void Form1::Option2_Click()
{
    Frame1->hide();
    Frame2->show();
}

void Form1::RecalculateArea()
{
    FigureWriter figures(*this, m_area);
    const double height = common::ReadLenient(Text1->text());
    const double weight = common::ReadLenient(Text2->text());
    const double area = dosecalc::BodySurfaceArea(height, weight);
    figures.write(Label12, area);
    const double dosePerSquareMetre = common::ReadLenient(Text3->text());
    const double dose = dosecalc::DoseFromArea(area, dosePerSquareMetre);
    figures.write(Label15, dose);
}

void Form1::RecalculateCarboplatin()
{
    FigureWriter figures(*this, m_carboplatin);
    const double age = common::ReadLenient(Text4->text());
    const double weight = common::ReadLenient(Text5->text());
    const double creatinine = common::ReadLenient(Text6->text());
    const double auc = common::ReadLenient(Text7->text());
    const auto computed = dosecalc::carboplatinFigures(age, weight, creatinine, auc);
    figures.write(Label26, computed.maleClearance);
    figures.write(Label28, computed.femaleClearance);
    figures.write(Label32, computed.maleDose);
    figures.write(Label34, computed.femaleDose);
    // The doses stay as computed; one above what the usual clearance cap or creatinine floor
    // allows is marked.
    const dosecalc::DoseMarks marks = dosecalc::doseMarks(age, weight, creatinine, auc);
    m_marks.set(Label32, {marks.man});
    m_marks.set(Label34, {marks.woman});
}

void Form1::Command1_Click()
{
    clearPanel(m_area);
}

void Form1::Command2_Click()
{
    clearPanel(m_carboplatin);
}

void Form1::Command3_Click()
{
    common::SingleWindow<Form2>::show();
}

void Form1::Command4_Click()
{
    close();
    common::SingleWindow<Form2>::close();
    common::SingleWindow<Form3>::close();
}

void Form1::Command5_Click()
{
    common::SingleWindow<Form3>::show();
}

void Form1::Label37_Click()
{
    dosecalc::openAuthorWebSite();
}

// Each box gets its text from the start back, its change recalculating the panel at once; then
// every figure is emptied, current and unmarked.
void Form1::clearPanel(const Panel &panel)
{
    for (const InputBox &input : panel.boxes)
        input.box->setText(input.cleared);
    for (const Figure &figure : panel.figures) {
        figure.label->showFigure(QString());
        m_marks.set(figure.label, {});
        m_stale.set(figure.label, false);
    }
}

common::Working Form1::working() const
{
    const Panel &panel = Frame2->isHidden() ? m_area : m_carboplatin;
    common::Working working;
    working.panel = panel.frame->title();
    for (const InputBox &input : panel.boxes)
        working.inputs.append(dosecalc::recordedInput(input.input, input.box->text(), m_marks.reasons(input.box)));
    for (const Figure &figure : panel.figures) {
        working.results.append(
            m_stale.recorded(figure.label, figure.label->text(), figure.name->text(), figure.unit));
    }
    working.formulas = panel.formulas;
    return working;
}
