#include "common/guard/controlmarks.h"
#include "common/guard/stalelook.h"

#include <QLineEdit>
#include <QtTest>

using namespace common;

// A result box with its own description, as the calculators' are, under both a mark and the
// stale look.
class TestGuard : public QObject {
    Q_OBJECT

private slots:
    void markIsShownHeardAndTakenAway();
    void staleResultCarriesItsWarningAlone();
};

// The reasons are the tooltip, markup typed by the user shown as text; a screen reader hears them
// after the control's own description; a control without one hears them alone.
void TestGuard::markIsShownHeardAndTakenAway()
{
    QWidget window;
    auto *described = new QLineEdit(&window);
    described->setAccessibleDescription(QStringLiteral("单位：cm"));
    auto *bare = new QLineEdit(&window);
    ControlMarks marks;
    marks.watch(described);
    marks.watch(bare);

    marks.set(described, {QStringLiteral("“<b>1</b>”不是数字。"), QString(), QStringLiteral("请核对。")});
    QCOMPARE(marks.reasons(described), (QStringList{"“<b>1</b>”不是数字。", "请核对。"}));
    QCOMPARE(described->toolTip(), QStringLiteral("<p>“&lt;b&gt;1&lt;/b&gt;”不是数字。</p><p>请核对。</p>"));
    QCOMPARE(described->accessibleDescription(), QStringLiteral("单位：cm。“<b>1</b>”不是数字。请核对。"));
    marks.set(bare, {QStringLiteral("请核对。")});
    QCOMPARE(bare->accessibleDescription(), QStringLiteral("请核对。"));

    marks.set(described, {});
    QCOMPARE(described->toolTip(), QString());
    QCOMPARE(described->accessibleDescription(), QStringLiteral("单位：cm"));
}

// Going stale takes the result's mark away and greys it with the warning; coming back restores
// its own look and description. The record says both.
void TestGuard::staleResultCarriesItsWarningAlone()
{
    QWidget window;
    auto *result = new QLineEdit(QStringLiteral("1696"), &window);
    result->setAccessibleDescription(QStringLiteral("千卡/天"));
    const QPalette own = result->palette();
    ControlMarks marks;
    StaleLook stale(marks, QStringLiteral("已失效。"));
    marks.watch(result);
    stale.watch(result);
    marks.set(result, {QStringLiteral("体重有疑问。")});
    QCOMPARE(stale.recorded(result, result->text(), "REE", "kcal/d").marks, QStringList{"体重有疑问。"});

    stale.set(result, true);
    QVERIFY(stale.isStale(result));
    QCOMPARE(marks.reasons(result), QStringList());
    QCOMPARE(result->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));
    QCOMPARE(result->toolTip(), QStringLiteral("已失效。"));
    QCOMPARE(result->accessibleDescription(), QStringLiteral("千卡/天。已失效。"));
    QCOMPARE(result->text(), QStringLiteral("1696"));
    const RecordedResult recorded = stale.recorded(result, result->text(), "REE", "kcal/d");
    QVERIFY(recorded.stale);
    QCOMPARE(recorded.marks, QStringList{"已失效。"});

    stale.set(result, false);
    QCOMPARE(result->palette(), own);
    QCOMPARE(result->toolTip(), QString());
    QCOMPARE(result->accessibleDescription(), QStringLiteral("千卡/天"));
}

QTEST_MAIN(TestGuard)
#include "test_guard.moc"
