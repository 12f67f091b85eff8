#include "energy/frmmain.h"

#include "energy/restingenergy.h"

#include "common/credits.h"
#include "common/eventguard.h"
#include "common/faults.h"
#include "common/messagebox.h"
#include "common/numerictext.h"
#include "common/windowsetup.h"

#include <QPushButton>

namespace {

const QString reminderTitle = QStringLiteral("提醒");

} // namespace

frmmain::frmmain(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    Label4->setText(QStringLiteral("程序设计：") + QString::fromUtf16(common::credits::authorName)
                    + QStringLiteral("  ") + QString::fromUtf16(common::credits::authorWeb)
                    + QStringLiteral("   ") + QString::fromUtf16(common::credits::authorMail));
    common::setUpWindow(this);

    connect(Command1, &QPushButton::clicked, this,
            common::guarded([this] { Command1_Click(); },
                            [this](const common::Fault &fault) { answerFault(fault); }));
}

void frmmain::Command1_Click()
{
    using common::ReadStrict;

    // A box of blanks counts as filled: strict reading decides about it below.
    if (Text1->text().isEmpty()) {
        common::showMessage(this, QStringLiteral("请输入体重！"), common::MessageIcon::Information, reminderTitle);
        return;
    }
    if (Text2->text().isEmpty()) {
        common::showMessage(this, QStringLiteral("请输入身高！"), common::MessageIcon::Information, reminderTitle);
        return;
    }
    if (Text3->text().isEmpty()) {
        common::showMessage(this, QStringLiteral("请输入年龄！"), common::MessageIcon::Information, reminderTitle);
        return;
    }

    // Each box is read just before its term, so a bad height stops after the weight term.
    const double r = energy::restingEnergy(
        Option2->isChecked() ? energy::Sex::Woman : energy::Sex::Man,
        [this] { return ReadStrict(Text1->text()); }, [this] { return ReadStrict(Text2->text()); },
        [this] { return ReadStrict(Text3->text()); });
    Text4->setText(common::DisplayText(r));
}

void frmmain::answerFault(const common::Fault &fault)
{
    // The boxes are read in this order and the first one that holds no number stopped the
    // calculation, so looking for it again names the box the user has to correct.
    const std::pair<QLineEdit *, QString> quantities[] = {
        {Text1, QStringLiteral("体重")}, {Text2, QStringLiteral("身高")}, {Text3, QStringLiteral("年龄")}};

    QString text;
    QLineEdit *wrongBox = nullptr;
    if (dynamic_cast<const common::TypeMismatch *>(&fault)) {
        text = QStringLiteral("输入的不是数字，请检查体重、身高和年龄！");
        for (const auto &[box, name] : quantities) {
            try {
                common::ReadStrict(box->text());
            } catch (const common::TypeMismatch &) {
                wrongBox = box;
                text = name + QStringLiteral("输入的不是数字，请重新输入！");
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
