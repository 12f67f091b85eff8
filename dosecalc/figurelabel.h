#pragma once

#include <QLabel>

// A result label whose figure the user can select with the mouse and copy, drawn as a plain label
// draws it. Qt lays selectable text out from the label's top when the line is taller than the
// label, as lines of the CJK fonts here are, which would push the figure out at the bottom.
// It takes no focus, so the Tab order and the Enter cycle stay as they are.
class FigureLabel : public QLabel {
    Q_OBJECT

public:
    explicit FigureLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
