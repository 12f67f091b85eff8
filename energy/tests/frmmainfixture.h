#pragma once

#include "energy/frmmain.h"

#include "common/testing/windowfixture.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

// Plain keys for ASCII text; anything else arrives as an input method commits it.
inline void typeInto(QWidget *box, const QString &text)
{
    bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        QTest::keyClicks(box, text);
    } else {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box, &commit);
    }
}

// The window as the user meets it: shown, active, focus in the weight box.
struct Shown : common::testing::WindowFixture<frmmain> {
    Shown()
    {
        window = new frmmain;
        QVERIFY(showActive());
    }
    ~Shown() { delete window; }
    Shown(const Shown &) = delete;
    Shown &operator=(const Shown &) = delete;

    // Types into the three boxes through the keyboard; an empty text leaves a box empty.
    void type(const QString &weight, const QString &height, const QString &age)
    {
        const std::pair<const char *, QString> boxes[] = {{"Text1", weight}, {"Text2", height}, {"Text3", age}};
        for (const auto &[name, text] : boxes) {
            QLineEdit *field = box(name);
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            typeInto(field, text);
        }
    }

    // On the round indicator, where a click always counts.
    void choose(const char *option)
    {
        auto *radio = control<QRadioButton>(option);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(7, radio->height() / 2));
    }
    void calculate() { QTest::mouseClick(button("Command1"), Qt::LeftButton); }
    QString result() { return box("Text4")->text(); }
};

