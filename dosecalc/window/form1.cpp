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

namespace {

constexpr qsizetype kAreaResults = 0;
constexpr qsizetype kAreaResultCount = 2;
constexpr qsizetype kCarboplatinResults = 2;
constexpr qsizetype kCarboplatinResultCount = 4;

const QString staleWarning = QStringLiteral("当前输入无法计算（数值无效或超出范围），"
                                            "此数字不是当前输入的计算结果，请勿使用。");

// Puts a raised "2" right after the text of its unit, whatever width the font gives that text.
void raiseAfter(QLabel *unit, QLabel *two)
{
    two->move(unit->geometry().right() + 1, two->y());
}

} // namespace

Form1::Form1(QWidget *parent) : QWidget(parent), m_stale(m_marks, staleWarning)
{
    setupUi(this);
    Label11->setText(QStringLiteral("软件制作：") + QString::fromUtf16(common::credits::authorName)
                     + QLatin1Char(' ') + QString::fromUtf16(common::credits::authorMail) + QLatin1Char('\n'));
    common::setUpWindow(this);
    raiseAfter(Label1, Label14);
    raiseAfter(Label13, Label7);

    m_results = {Label12, Label15, Label26, Label28, Label32, Label34};
    for (FigureLabel *result : m_results) {
        result->setToolTipDuration(-1);
        m_stale.watch(result);
        m_marks.watch(result);
    }

    // Marks on a doubtful input follow every change of its box, whatever its recalculation does.
    const std::pair<QLineEdit *, dosecalc::Input> inputs[] = {
        {Text1, dosecalc::Input::Height}, {Text2, dosecalc::Input::AreaWeight},
        {Text3, dosecalc::Input::DosePerSquareMetre}, {Text4, dosecalc::Input::Age},
        {Text5, dosecalc::Input::Weight}, {Text6, dosecalc::Input::Creatinine}, {Text7, dosecalc::Input::Auc},
    };
    for (const auto &[box, input] : inputs) {
        m_marks.watch(box);
        connect(box, &QLineEdit::textChanged, this,
                common::guarded([this, box = box, input = input] { markInput(box, input); }));
    }

    // The working of the visible panel, copied or printed by a key anywhere in the window, or
    // from the context menu of the panel, of its boxes and of its figures.
    common::offerWorking(this,
                         {Frame1, Frame2, Text1, Text2, Text3, Text4, Text5, Text6, Text7, Label12, Label15,
                          Label26, Label28, Label32, Label34},
                         [this] { return working(); });

    connect(Option1, &QRadioButton::clicked, this, common::guarded([this] { Option1_Click(); }));
    connect(Option2, &QRadioButton::clicked, this, common::guarded([this] { Option2_Click(); }));

    // textChanged, unlike textEdited, also comes for a text that a handler assigns.
    const auto area = common::guarded(
        [this] {
            m_resultsWritten = 0;
            RecalculateArea();
        },
        [this](const common::Fault &) { markUnwrittenStale(kAreaResults, kAreaResultCount); });
    for (QLineEdit *box : {Text1, Text2, Text3})
        connect(box, &QLineEdit::textChanged, this, area);
    const auto carboplatin = common::guarded(
        [this] {
            m_resultsWritten = 0;
            RecalculateCarboplatin();
        },
        [this](const common::Fault &) { markUnwrittenStale(kCarboplatinResults, kCarboplatinResultCount); });
    for (QLineEdit *box : {Text4, Text5, Text6, Text7})
        connect(box, &QLineEdit::textChanged, this, carboplatin);

    dosecalc::cycleOnEnter({Text1, Text2, Text3});
    dosecalc::cycleOnEnter({Text4, Text5, Text6, Text7});

    connect(Command1, &QPushButton::clicked, this, common::guarded([this] { Command1_Click(); }));
    connect(Command2, &QPushButton::clicked, this, common::guarded([this] { Command2_Click(); }));
    connect(Command3, &QPushButton::clicked, this, common::guarded([this] { Command3_Click(); }));
    connect(Command4, &QPushButton::clicked, this, common::guarded([this] { Command4_Click(); }));
    connect(Command5, &QPushButton::clicked, this, common::guarded([this] { Command5_Click(); }));
    common::onClick(Label37, [this] { Label37_Click(); });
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
    const double height = common::ReadLenient(Text1->text());
    const double weight = common::ReadLenient(Text2->text());
    const double area = dosecalc::BodySurfaceArea(height, weight);
    showResult(Label12, area);
    const double dosePerSquareMetre = common::ReadLenient(Text3->text());
    const double dose = dosecalc::DoseFromArea(area, dosePerSquareMetre);
    showResult(Label15, dose);
}

void Form1::RecalculateCarboplatin()
{
    const double age = common::ReadLenient(Text4->text());
    const double weight = common::ReadLenient(Text5->text());
    const double creatinine = common::ReadLenient(Text6->text());
    const double auc = common::ReadLenient(Text7->text());
    const auto figures = dosecalc::carboplatinFigures(age, weight, creatinine, auc);
    showResult(Label26, figures.maleClearance);
    showResult(Label28, figures.femaleClearance);
    showResult(Label32, figures.maleDose);
    showResult(Label34, figures.femaleDose);
    // The doses stay as computed; one above what the usual clearance cap or creatinine floor
    // allows is marked.
    const dosecalc::DoseMarks marks = dosecalc::doseMarks(age, weight, creatinine, auc);
    m_marks.set(Label32, {marks.man});
    m_marks.set(Label34, {marks.woman});
}

void Form1::Command1_Click()
{
    Text1->setText(QString());
    Text2->setText(QString());
    Text3->setText(QString());
    clearResult(Label12);
    clearResult(Label15);
}

void Form1::Command2_Click()
{
    Text4->setText(QString());
    Text5->setText(QString());
    Text6->setText(QString());
    Text7->setText(common::DisplayText(qint16(5)));
    clearResult(Label26);
    clearResult(Label28);
    clearResult(Label32);
    clearResult(Label34);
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

void Form1::showResult(FigureLabel *label, double value)
{
    label->showFigure(common::DisplayText(value));
    m_stale.set(label, false);
    ++m_resultsWritten;
}

void Form1::clearResult(FigureLabel *label)
{
    label->showFigure(QString());
    m_marks.set(label, {});
    m_stale.set(label, false);
}

void Form1::markUnwrittenStale(qsizetype first, qsizetype count)
{
    for (qsizetype i = first + m_resultsWritten; i < first + count; ++i)
        m_stale.set(m_results[i], true);
}

void Form1::markInput(QLineEdit *box, dosecalc::Input input)
{
    m_marks.set(box, dosecalc::inputMarks(input, box->text()));
}

common::Working Form1::working() const
{
    using dosecalc::Input;
    common::Working working;
    if (Frame2->isHidden()) {
        working.panel = Frame1->title();
        working.inputs = {recorded(Text1, Input::Height), recorded(Text2, Input::AreaWeight),
                          recorded(Text3, Input::DosePerSquareMetre)};
        working.results = {recorded(Label6, QStringLiteral("m²"), Label12),
                           recorded(Label21, QStringLiteral("mg"), Label15)};
        working.formulas = {Label9->text(), QStringLiteral("所需剂量＝S×每平方米剂量")};
    } else {
        working.panel = Frame2->title();
        working.inputs = {recorded(Text4, Input::Age), recorded(Text5, Input::Weight),
                          recorded(Text6, Input::Creatinine), recorded(Text7, Input::Auc)};
        working.results = {recorded(Label27, QStringLiteral("ml/min"), Label26),
                           recorded(Label37, QStringLiteral("ml/min"), Label28),
                           recorded(Label31, QStringLiteral("mg"), Label32),
                           recorded(Label33, QStringLiteral("mg"), Label34)};
        working.formulas = {
            QStringLiteral("肌酐清除率（男）＝(140－年龄)×体重×1.23÷肌酐（Cockcroft-Gault，肌酐以 μmol/L 计）"),
            QStringLiteral("肌酐清除率（女）＝肌酐清除率（男）×0.85"),
            QStringLiteral("卡铂剂量＝AUC×(肌酐清除率＋25)（Calvert）"),
        };
    }
    return working;
}

common::RecordedInput Form1::recorded(QLineEdit *box, dosecalc::Input input) const
{
    return dosecalc::recordedInput(input, box->text(), m_marks.reasons(box));
}

common::RecordedResult Form1::recorded(const QLabel *name, const QString &unit, QLabel *shown) const
{
    return m_stale.recorded(shown, shown->text(), name->text(), unit);
}
