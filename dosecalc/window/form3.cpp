/*
 * Builds the About window from its form and writes the author's web address into Label37. The
 * button, a double click on the free area of the window or of Frame1, and a loss of focus all
 * close it. A click on the address opens the site.
 */
#include "dosecalc/window/form3.h"

#include "dosecalc/window/website.h"

#include "common/controlevents.h"
#include "common/eventguard.h"
#include "common/windowsetup.h"

#include <QPushButton>

Form3::Form3(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    Label37->setText(dosecalc::authorWebSite() + QStringLiteral("  "));
    common::setUpWindow(this);

    connect(Command1, &QPushButton::clicked, this, common::guarded([this] { Command1_Click(); }));
    common::onDoubleClickOnFreeArea(this, [this] { Form_DblClick(); });
    common::onDoubleClickOnFreeArea(Frame1, [this] { Frame1_DblClick(); });
    // Its button always holds the focus, so in practice this never closes the window.
    common::closeOnLostFocus(this);
    common::onClick(Label37, [this] { Label37_Click(); });
}

void Form3::Command1_Click()
{
    close();
}

void Form3::Form_DblClick()
{
    close();
}

void Form3::Frame1_DblClick()
{
    close();
}

void Form3::Label37_Click()
{
    dosecalc::openAuthorWebSite();
}
