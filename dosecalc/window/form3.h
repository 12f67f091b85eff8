#pragma once

#include "ui_form3.h"

#include <QWidget>

// The About window: a picture, what this version added, the release date and the web site.
//
//   Picture1  the author's portrait
//   Label1    what this version added
//   Label2    the terms of use
//   Label3    the hint to click the web address
//   Label37   the web address, a link
//   Label4    the release date
//   Command1  closes the window, as a double click on the free area of the window or Frame1 does
class Form3 : public QWidget, private Ui::Form3 {
    Q_OBJECT

public:
    explicit Form3(QWidget *parent = nullptr);

private:
    void Command1_Click();
    void Form_DblClick();
    void Frame1_DblClick();
    void Label37_Click();
};
