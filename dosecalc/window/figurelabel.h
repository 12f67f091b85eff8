#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>

#include <array>
#include <optional>

// A result label whose figure the user can select with the mouse and copy, drawn as a plain label
// draws it. Qt lays selectable text out from the label's top when the line is taller than the
// label, as lines of the CJK fonts here are, which would push the figure out at the bottom.
// It takes no focus, so the Tab order and the Enter cycle stay as they are.
class FigureLabel : public QLabel {
    Q_OBJECT

public:
    explicit FigureLabel(QWidget *parent = nullptr);

    // Shows the figure, or nothing for an empty one. A figure of all its 15 digits can be wider
    // than the label in its own font; it is drawn smaller rather than cut off, since a cut figure
    // can hide a digit before the point.
    void showFigure(const QString &figure);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Figures are measured on every keystroke: the label's own font and the widths of its
    // characters are kept from the first figure on, when the window has set them.
    struct Fit {
        QFont font;
        QFontMetricsF metrics;
        std::array<qreal, 128> advances{};
        qreal room = 0;
    };
    const Fit &fit();

    std::optional<Fit> m_fit;
};
