/*
 * Builds the About window: the version, author and web labels get their texts and tooltips, the
 * two link labels a hand cursor, and the window and labels their click and mouse-move handlers. A
 * move over a link colours it linkBlue and shows its underline line; a move over the background
 * sets both links back to black and hides both lines, which is what ends a hover. Clicks on the
 * links hand a mail or web address to the desktop opener, and a click on the background or the
 * version line closes the window.
 */
#include "ipupdate/window/frmabout.h"

#include "ipupdate/window/handcursor.h"

#include "common/colorword.h"
#include "common/controlevents.h"
#include "common/credits.h"
#include "common/desktop.h"
#include "common/windowsetup.h"
#include "ipupdate/settings/settingsplace.h"

namespace ipupdate {

namespace {

QString authorName() { return QString::fromUtf16(common::credits::authorName); }
QString authorMail() { return QString::fromUtf16(common::credits::authorMail); }
QString authorWeb() { return QString::fromUtf16(common::credits::authorWeb); }

// linkBlue while the pointer is on a link and black otherwise, both applied through setTextColor.
const QColor linkBlue = common::colorFromWord(0x00FF0000u);
const QColor black = common::colorFromWord(0x00000000u);

} // namespace

frmabout::frmabout()
{
    setupUi(this);
    Label2->setText(QStringLiteral("程序设计:") + authorName());
    Label2->setToolTip(QStringLiteral("软件作者") + authorName() + QStringLiteral("的信箱：") + authorMail());
    Label3->setText(QStringLiteral("软件网址:") + authorWeb());
    Label3->setToolTip(QStringLiteral("软件作者") + authorName() + QStringLiteral("的网址"));
    Label1->setToolTip(settingsPlaceTip(settingsFilePath()));
    common::setUpWindow(this);

    const QCursor hand = handCursor();
    Label2->setCursor(hand);
    Label3->setCursor(hand);
    // A move over Label1, which has no handler for it, changes nothing: the labels keep their
    // mouse events from the window.
    common::onClick(this, [this] { Form_Click(); });
    common::onMouseMove(this, [this] { Form_MouseMove(); });
    common::onClick(Label1, [this] { Label1_Click(); });
    common::onClick(Label2, [this] { Label2_Click(); });
    common::onMouseMove(Label2, [this] { Label2_MouseMove(); });
    common::onClick(Label3, [this] { Label3_Click(); });
    common::onMouseMove(Label3, [this] { Label3_MouseMove(); });
    Form_Load();
}

void frmabout::Form_Load()
{
    // The version comes from the shared credits, so this line follows the build's version text.
    Label1->setText(QStringLiteral("关于Ostrand") + QStringLiteral("   版本 ")
                    + QString::fromUtf16(common::credits::versionText));
}

void frmabout::Form_Click()
{
    close();
}

void frmabout::Form_MouseMove()
{
    // Both links are reset at once, whichever one was lit.
    setTextColor(Label3, black);
    setTextColor(Label2, black);
    Line2->hide();
    Line1->hide();
}

void frmabout::Label1_Click()
{
    close();
}

void frmabout::Label2_Click()
{
    // The mail opens with its subject already filled; no verb is given here, unlike the web link's
    // "open".
    common::desktopOpener().open(QStringLiteral("mailto:") + authorMail() + QStringLiteral("?subject=请您帮忙"), {});
}

void frmabout::Label2_MouseMove()
{
    setTextColor(Label2, linkBlue);
    Line1->show();
}

void frmabout::Label3_Click()
{
    common::desktopOpener().open(authorWeb(), QStringLiteral("open"));
}

void frmabout::Label3_MouseMove()
{
    setTextColor(Label3, linkBlue);
    Line2->show();
}

void frmabout::setTextColor(QLabel *label, const QColor &color)
{
    // A copy of the label's palette with only WindowText changed keeps the label's other colours.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace ipupdate
