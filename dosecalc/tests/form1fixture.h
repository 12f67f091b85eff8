#pragma once

#include "dosecalc/window/form1.h"
#include "dosecalc/window/form2.h"
#include "dosecalc/window/form3.h"

#include "common/desktop.h"
#include "common/singlewindow.h"
#include "common/testing/contextmenu.h"
#include "common/testing/recordingopener.h"
#include "common/testing/windowfixture.h"

#include <QApplication>
#include <QMenu>
#include <QRadioButton>

// Quarvel as a user meets it: Form1 shown and active, its web links handed to a recorder
// instead of the desktop's browser. Going, it closes whatever windows the test left open.
struct Form1Fixture : common::testing::WindowFixture<Form1> {
    common::testing::RecordingOpener opener;

    Form1Fixture()
    {
        common::setDesktopOpener(&opener);
        window = new Form1;
        // As the program does: closing Form1 destroys it.
        window->setAttribute(Qt::WA_DeleteOnClose);
        QVERIFY(showActive());
    }

    ~Form1Fixture()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        common::SingleWindow<Form2>::close();
        common::SingleWindow<Form3>::close();
        delete window;
        common::setDesktopOpener(nullptr);
    }

    // Shows the carboplatin panel, or the body surface area panel, by its option button.
    void showPanel(bool carboplatin) const
    {
        QTest::mouseClick(control<QRadioButton>(carboplatin ? "Option2" : "Option1"), Qt::LeftButton);
    }

    // Selects what the box holds and types over it, as a user correcting a value does.
    void retype(const char *name, const QString &text) const
    {
        QLineEdit *target = box(name);
        target->setFocus();
        target->selectAll();
        QTest::keyClicks(target, text);
    }

    // The menu that a right click on the control opens.
    static QMenu *contextMenu(QWidget *on) { return common::testing::contextMenu(on); }
    static QAction *item(const QMenu *menu, const QString &text) { return common::testing::menuItem(menu, text); }

    Form1Fixture(const Form1Fixture &) = delete;
    Form1Fixture &operator=(const Form1Fixture &) = delete;
};
