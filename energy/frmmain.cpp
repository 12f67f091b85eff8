#include "energy/frmmain.h"

#include "energy/restingenergy.h"

#include "common/credits.h"
#include "common/eventguard.h"
#include "common/faults.h"
#include "common/guard/workingoffer.h"
#include "common/messagebox.h"
#include "common/numerictext.h"
#include "common/windowsetup.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

const QString reminderTitle = QStringLiteral("提醒");
const QString staleWarning = QStringLiteral("已失效：计算后体重、身高、年龄或性别已改动，此数字不是当前输入的计算结果，"
                                            "请勿使用。请按“REE（Kcal/d）”重新计算。");

} // namespace

frmmain::frmmain(QWidget *parent) : QWidget(parent), m_stale(m_marks, staleWarning)
{
    setupUi(this);
    Label4->setText(QStringLiteral("程序设计：") + QString::fromUtf16(common::credits::authorName)
                    + QStringLiteral("  ") + QString::fromUtf16(common::credits::authorWeb)
                    + QStringLiteral("   ") + QString::fromUtf16(common::credits::authorMail));
    common::setUpWindow(this);

    connect(Command1, &QPushButton::clicked, this,
            common::guarded([this] { Command1_Click(); },
                            [this](const common::Fault &fault) { answerFault(fault); }));

    // Marks follow every change of a box, without a press, and so does the stale look of the
    // result; neither opens a message or changes a figure.
    QList<QWidget *> withMenus;
    for (const InputBox &input : inputs()) {
        m_marks.watch(input.box);
        connect(input.box, &QLineEdit::textChanged, this, common::guarded([this, input] {
                    m_marks.set(input.box, energy::inputMarks(input.quantity, input.box->text()));
                    markResultStale();
                }));
        withMenus.append(input.box);
    }
    for (QRadioButton *sex : {Option1, Option2})
        connect(sex, &QRadioButton::toggled, this, common::guarded([this] { markResultStale(); }));
    m_marks.watch(Text4);
    m_stale.watch(Text4);

    withMenus.append(Text4);
    common::offerWorking(this, withMenus, [this] { return working(); });
}

void frmmain::Command1_Click()
{
    // A box of blanks counts as filled: strict reading decides about it below.
    for (const InputBox &input : inputs()) {
        if (input.box->text().isEmpty()) {
            common::showMessage(this, QStringLiteral("请输入%1！").arg(energy::nameOf(input.quantity)),
                                common::MessageIcon::Information, reminderTitle);
            return;
        }
    }

    // Each box is read just before its term, so a bad height stops after the weight term.
    const auto reading = [](QLineEdit *box) { return [box] { return common::ReadStrict(box->text()); }; };
    const auto [weight, height, age] = inputs();
    const double r = energy::restingEnergy(Option2->isChecked() ? energy::Sex::Woman : energy::Sex::Man,
                                           reading(weight.box), reading(height.box), reading(age.box));
    Text4->setText(common::DisplayText(r));
    markResultCurrent();
}

void frmmain::answerFault(const common::Fault &fault)
{
    QString text;
    QLineEdit *wrongBox = nullptr;
    if (dynamic_cast<const common::TypeMismatch *>(&fault)) {
        text = QStringLiteral("输入的不是数字，请检查体重、身高和年龄！");
        // The boxes are read in this order and the first one that holds no number stopped the
        // calculation, so looking for it again names the box the user has to correct.
        for (const InputBox &input : inputs()) {
            if (!common::tryReadStrict(input.box->text())) {
                wrongBox = input.box;
                text = energy::nameOf(input.quantity) + QStringLiteral("输入的不是数字，请重新输入！");
                break;
            }
        }
    } else if (dynamic_cast<const common::ArithmeticFault *>(&fault)) {
        text = QStringLiteral("数字太大，无法计算，请检查体重、身高和年龄！");
    } else {
        text = QStringLiteral("无法计算，请检查体重、身高和年龄！");
    }

    // Titled with the program's name, so it is not taken for one of the three reminders.
    common::showMessage(this, text, common::MessageIcon::Warning);
    if (wrongBox) {
        wrongBox->setFocus(Qt::OtherFocusReason);
        wrongBox->selectAll();
    }
}

void frmmain::markResultStale()
{
    if (!Text4->text().isEmpty())
        m_stale.set(Text4, true);
}

void frmmain::markResultCurrent()
{
    m_stale.set(Text4, false);
    QStringList marks;
    for (const InputBox &input : inputs()) {
        for (const QString &reason : m_marks.reasons(input.box))
            marks.append(energy::resultMark(input.quantity, reason));
    }
    m_marks.set(Text4, marks);
}

common::Working frmmain::working() const
{
    const bool woman = Option2->isChecked();
    common::Working working;
    working.panel = QStringLiteral("静息能量消耗计算");
    working.choices = {QStringLiteral("性别：") + (woman ? Option2 : Option1)->text()};
    for (const InputBox &input : inputs())
        working.inputs.append(energy::recordedInput(input.quantity, input.box->text(), m_marks.reasons(input.box)));
    working.results = {
        m_stale.recorded(Text4, Text4->text(), QStringLiteral("静息能量消耗（REE）"), QStringLiteral("kcal/d"))};
    working.formulas = {energy::formulaLine(woman ? energy::Sex::Woman : energy::Sex::Man)};
    return working;
}

std::array<frmmain::InputBox, 3> frmmain::inputs() const
{
    return {{{Text1, energy::Quantity::Weight}, {Text2, energy::Quantity::Height}, {Text3, energy::Quantity::Age}}};
}
