#pragma once

#include "ui_frmabout.h"

#include <QWidget>

namespace ipupdate {

// The About window: the version line, the author's mail and web links. Opened modeless and
// without an owner, one copy at a time; closes on a click on its background or version line.
//
//   Label1         the version line; its tooltip names the settings file in use
//   Label2, Line1  the author and mail link, and its underline while the pointer is on it
//   Label3, Line2  the web link, and its underline likewise
class frmabout : public QWidget, private Ui::frmabout {
    Q_OBJECT

public:
    frmabout();

private:
    void Form_Load();
    void Form_Click();
    void Form_MouseMove();
    void Label1_Click();
    void Label2_Click();
    void Label2_MouseMove();
    void Label3_Click();
    void Label3_MouseMove();
    void setTextColor(QLabel *label, const QColor &color);
};

} // namespace ipupdate
