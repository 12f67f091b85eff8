/*
 * Checks the shared window layer against a sample window: setUpWindow is expected to turn its
 * dynamic properties into geometry, fixed size, font, colour and tab order. The remaining tests
 * cover colour words, twips, key handling, the single-window helper, the fault guard and message
 * boxes. initTestCase must run first, since the program name it sets, "Sample", is the default
 * title the message test expects. Messages are caught by a MessageRecorder rather than shown.
 */
#include "common/application.h"
#include "common/colorword.h"
#include "common/controlevents.h"
#include "common/eventguard.h"
#include "common/messagebox.h"
#include "common/singlewindow.h"
#include "common/testing/messagerecorder.h"
#include "common/twips.h"
#include "common/windowsetup.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace common;

namespace {

// A window as a .ui file would build it: controls with dynamic properties, in a frame.
struct SampleWindow {
    QWidget window;
    QGroupBox *frame = new QGroupBox(QStringLiteral("面板"), &window);
    QLineEdit *box = new QLineEdit(frame);
    QLabel *caption = new QLabel(QStringLiteral("身高"), frame);
    QPushButton *first = new QPushButton(QStringLiteral("退出"), &window);
    QPushButton *second = new QPushButton(QStringLiteral("关于"), &window);
    // Raised by the buttons' clicked handlers, so a test can tell which button a key pressed.
    int firstClicks = 0;
    int secondClicks = 0;

    // Every property is set before setUpWindow reads it; leftTwips 3435 and topTwips 2460, for
    // example, are expected to become 229 and 164 pixels.
    SampleWindow()
    {
        window.resize(345, 257);
        window.setProperty("borderStyle", "fixedSingle");
        window.setProperty("startUpPosition", "manual");
        window.setProperty("leftTwips", 3435);
        window.setProperty("topTwips", 2460);
        frame->setProperty("foreColor", "&H00800000&");
        // The frame's tabIndex 30 is above every other, and the label's 0 is the lowest, though a
        // label takes no focus.
        frame->setProperty("tabIndex", 30);
        box->setProperty("tabIndex", 3);
        box->setProperty("pointSizeF", 10.5);
        caption->setProperty("tabIndex", 0);
        first->setProperty("tabIndex", 2);
        second->setProperty("tabIndex", 1);
        QObject::connect(first, &QPushButton::clicked, [this] { ++firstClicks; });
        QObject::connect(second, &QPushButton::clicked, [this] { ++secondClicks; });
        setUpWindow(&window);
    }
};

// Counts its constructions, so the lifecycle test can tell a reused window from a freshly built
// one.
class Counted : public QWidget {
public:
    static inline int built = 0;
    Counted() { ++built; }
};

} // namespace

class TestWindowLayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initApplication(QStringLiteral("Sample"), {}); }
    void colorWords_data();
    void colorWords();
    void twipsBecomePixels();
    void windowSettings();
    void tabOrderAndFirstFocus();
    void focusedButtonPressedByEnterAndSpace_data();
    void focusedButtonPressedByEnterAndSpace();
    void enterInTextBoxPressesNoButton();
    void keyPressReportsCharacterCodes();
    void singleWindowLifecycle();
    void faultsStopAtTheGuard();
    void messageBox();
};

void TestWindowLayer::colorWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QColor>("color");
    // The word holds blue, green and red from high byte to low, so &H00004080& is red 0x80, green
    // 0x40, blue 0.
    QTest::newRow("red is the low byte") << "&H000000FF&" << QColor(255, 0, 0);
    QTest::newRow("blue is the high byte") << "&H00FF0000&" << QColor(0, 0, 255);
    QTest::newRow("mixed") << "&H00004080&" << QColor(0x80, 0x40, 0x00);
    QTest::newRow("dark teal") << "&H00404000&" << QColor(0x00, 0x40, 0x40);
    // A word with 80 in its top byte is expected to follow the application palette, here its Base
    // colour, rather than give fixed bytes.
    QTest::newRow("window background") << "&H80000005&" << QGuiApplication::palette().color(QPalette::Base);
    // Text that is not a colour word gives an invalid QColor.
    QTest::newRow("not a colour word") << "red" << QColor();
}

void TestWindowLayer::colorWords()
{
    QFETCH(QString, word);
    QFETCH(QColor, color);
    QCOMPARE(colorFromWord(word), color);
}

void TestWindowLayer::twipsBecomePixels()
{
    QCOMPARE(twipsToPixels(5175), 345);
    QCOMPARE(twipsToPixels(15), 1);
    QCOMPARE(twipsToPixels(7), 0);
    QCOMPARE(twipsToPixels(8), 1);
    QCOMPARE(twipsToPixels(-120), -8);
}

void TestWindowLayer::windowSettings()
{
    SampleWindow sample;
    QCOMPARE(sample.window.geometry(), QRect(229, 164, 345, 257));
    // The fixedSingle border style is expected to fix the size and drop the maximise and minimise
    // buttons.
    QCOMPARE(sample.window.minimumSize(), sample.window.maximumSize());
    QVERIFY(!(sample.window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(sample.window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QCOMPARE(sample.box->font().pointSizeF(), 10.5);
    // The frame's caption colour stays with the frame.
    QCOMPARE(sample.frame->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    QCOMPARE(sample.caption->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::WindowText));
}

void TestWindowLayer::tabOrderAndFirstFocus()
{
    SampleWindow sample;
    sample.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&sample.window));
    // Focus starts at the lowest tabIndex that can take it: the label's 0 is passed over, so
    // second with 1, then first with 2, then the box with 3.
    QCOMPARE(QApplication::focusWidget(), sample.second);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), sample.first);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), sample.box);
}

void TestWindowLayer::focusedButtonPressedByEnterAndSpace_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // Keypad Enter arrives as Key_Enter with KeypadModifier; both Enter keys and Space must click
    // the focused button and no other.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
}

void TestWindowLayer::focusedButtonPressedByEnterAndSpace()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    SampleWindow sample;
    sample.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&sample.window));
    QTest::keyClick(sample.second, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(sample.secondClicks, 1);
    QCOMPARE(sample.firstClicks, 0);
}

void TestWindowLayer::enterInTextBoxPressesNoButton()
{
    SampleWindow sample;
    sample.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&sample.window));
    sample.box->setFocus();
    // Neither Enter key in a text box may click a button or change the box's text.
    QTest::keyClick(sample.box, Qt::Key_Return);
    QTest::keyClick(sample.box, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(sample.firstClicks + sample.secondClicks, 0);
    QCOMPARE(sample.box->text(), QString());
}

void TestWindowLayer::keyPressReportsCharacterCodes()
{
    QLineEdit box;
    QList<int> codes;
    QString textWhenReported;
    // The handler saves the box's text as it runs, so the test can see what the box held at each
    // report.
    onKeyPress(&box, [&](int code) {
        codes.append(code);
        textWhenReported = box.text();
    });
    QTest::keyClicks(&box, QStringLiteral("7."));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&box, Qt::Key_Left);
    // Both Enter keys report character code 13; Left, having no character, reports nothing.
    QCOMPARE(codes, (QList<int>{'7', '.', 13, 13}));
    // The handler runs before the box takes the key, and the key is not consumed.
    QCOMPARE(box.text(), QStringLiteral("7."));
    QCOMPARE(textWhenReported, QStringLiteral("7."));
}

void TestWindowLayer::singleWindowLifecycle()
{
    Counted::built = 0;
    // The window is built on the first show only; later calls hand back the same one.
    QWidget *first = SingleWindow<Counted>::show();
    QCOMPARE(SingleWindow<Counted>::show(), first);
    QCOMPARE(Counted::built, 1);
    QVERIFY(first->parentWidget() == nullptr);

    QPointer<QWidget> closed = first;
    // After close nothing is open, so the next show must construct a new Counted.
    SingleWindow<Counted>::close();
    QVERIFY(!SingleWindow<Counted>::isOpen());
    QWidget *fresh = SingleWindow<Counted>::show();
    QVERIFY(fresh != first);
    QCOMPARE(Counted::built, 2);
    // The closed window need not be deleted at once; QTRY_VERIFY processes events until the
    // QPointer clears.
    QTRY_VERIFY(closed.isNull());
    // Closes the new window too, leaving none behind for later tests.
    SingleWindow<Counted>::close();
}

void TestWindowLayer::faultsStopAtTheGuard()
{
    QStringList answered;
    // The sink collects each fault that the program-wide guard catches, holding answered by
    // reference.
    setFaultSink([&](const Fault &fault) { answered << QString::fromUtf8(fault.what()); });
    QStringList steps;
    QPushButton button;
    // guarded wraps the slot, so the throw ends the slot there and goes to the sink rather than
    // out through the signal.
    QObject::connect(&button, &QPushButton::clicked, guarded([&] {
        steps << "before";
        throw ArithmeticFault();
        steps << "after";
    }));
    button.click();
    QCOMPARE(steps, QStringList{"before"});
    QCOMPARE(answered, QStringList{"arithmetic fault"});

    // A guard of its own answers instead of the program's sink.
    int own = 0;
    // runGuarded's second argument handles the fault, so the sink's list stays at one entry.
    runGuarded([] { throw TypeMismatch(); }, [&](const Fault &) { ++own; });
    QCOMPARE(own, 1);
    QCOMPARE(answered.size(), 1);
    // Cleared because the sink refers to answered, which is gone once this test returns.
    setFaultSink({});
}

void TestWindowLayer::messageBox()
{
    testing::MessageRecorder recorder;
    // The recorder keeps each message's text, title and icon in place of a shown box.
    showMessage(nullptr, QStringLiteral("请输入体重！"), MessageIcon::Information, QStringLiteral("提醒"));
    // With no title or icon given, the title falls back to the program name from initTestCase and
    // the icon to none.
    showMessage(nullptr, QStringLiteral("plain"));
    QCOMPARE(recorder.seen().size(), 2);
    QCOMPARE(recorder.seen()[0].title, QStringLiteral("提醒"));
    QCOMPARE(recorder.seen()[0].icon, QMessageBox::Information);
    QCOMPARE(recorder.seen()[1].title, QStringLiteral("Sample"));
    QCOMPARE(recorder.seen()[1].icon, QMessageBox::NoIcon);
}

QTEST_MAIN(TestWindowLayer)
#include "test_windowlayer.moc"
