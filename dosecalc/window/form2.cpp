#include "dosecalc/window/form2.h"

#include "dosecalc/formulas/formulas.h"

#include "common/controlevents.h"
#include "common/numerictext.h"
#include "common/windowsetup.h"

namespace {

// The explanation, its lines broken where they were written and each ended in CR LF; the figures
// of its formulas are the ones they compute with.
QString explanation()
{
    using common::DisplayText;
    return QStringLiteral("卡铂按AUC给药的计算方法，主要是根据Calvert公式\r\n"
                          "进行。首先确定以下条件：性别、年龄、体重、血清\r\n"
                          "肌酐和AUC，代入公式，即可算出卡铂应使用的剂量\r\n"
                          "。\r\n"
                          "1、Calvert公式：卡铂剂量（mg）=所设定的AUC\r\n"
                          "（mg/ml/min）×［肌酐清除率（ml/min）+%1］\r\n"
                          "2、由于肌酐清除率检测复杂，不常进行此项检查，\r\n"
                          "但可以通过血清肌酐（Serum Creatinine）来计算肌\r\n"
                          "酐清除率。请注意：男性与女性肌酐清除率的计算方\r\n"
                          "法有所不同。\r\n"
                          "　　男性肌酐清除率（ml/min）＝｛［%2－年龄（\r\n"
                          "岁）］×体重（Kg）×%3｝÷血清肌酐（μmol/L\r\n"
                          "）\r\n"
                          "　 女性肌酐清除率（ml/min）＝男性肌酐清除率\r\n"
                          "（ml/min）×%4\r\n"
                          "3、AUC（mg/ml/min）取值：常取5～7，我们常取5。\r\n")
        .arg(DisplayText(dosecalc::kCalvertAddend), DisplayText(dosecalc::kAgeBase),
             DisplayText(dosecalc::kClearanceFactor), DisplayText(dosecalc::kWomanFactor));
}

} // namespace

Form2::Form2(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    Label1->setText(explanation());
    common::setUpWindow(this);
    // No control here takes the focus, so the window holds it itself and loses it to Form1.
    common::closeOnLostFocus(this);
    common::onClick(Label1, [this] { Label1_Click(); });
}

void Form2::Label1_Click()
{
    close();
}
