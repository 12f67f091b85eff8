/*
 * A result label that shrinks its font to fit the figure and draws its own text and selection. The
 * first showFigure caches, through fit(), the label's font, its metrics, the advances of the first
 * 128 characters and the width available. Later figures are measured against that cache, and the
 * point size is cut in quarter points only when the figure would not fit. paintEvent draws the
 * text where a plain label puts it, then redraws the selected characters over the highlight.
 */
#include "dosecalc/window/figurelabel.h"

#include <QPainter>
#include <QStyle>

#include <cmath>

FigureLabel::FigureLabel(QWidget *parent) : QLabel(parent)
{
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Selectable by mouse, but never given the focus.
    setFocusPolicy(Qt::NoFocus);
}

void FigureLabel::showFigure(const QString &figure)
{
    setText(figure);
    const Fit &measured = fit();
    qreal needed = 0;
    // Characters below 128 use the cached table; any other character is measured directly.
    for (const QChar c : figure) {
        needed += c.unicode() < measured.advances.size() ? measured.advances[c.unicode()]
                                                          : measured.metrics.horizontalAdvance(c);
    }
    qreal size = measured.font.pointSizeF();
    if (needed > measured.room)
        size = std::floor(size * measured.room / needed * 4) / 4;
    // The size always starts from the cached font, so a figure that fits again restores the full
    // size; setFont is skipped when nothing changes.
    if (font().pointSizeF() != size) {
        QFont smaller = measured.font;
        smaller.setPointSizeF(size);
        setFont(smaller);
    }
}

const FigureLabel::Fit &FigureLabel::fit()
{
    // After the first call the cache is kept, so the smaller fonts set by showFigure never change
    // the measurements.
    if (m_fit)
        return *m_fit;
    Fit &measured = m_fit.emplace(Fit{font(), QFontMetricsF(font()), {}, 0});
    for (char16_t c = 0; c < measured.advances.size(); ++c)
        measured.advances[c] = measured.metrics.horizontalAdvance(QChar(c));
    // A label with a frame indents its text by half an x, as QLabel does.
    const qreal indentBy = indent() >= 0 ? indent()
                           : frameWidth() > 0 ? measured.metrics.horizontalAdvance(QLatin1Char('x')) / 2
                                              : 0;
    // The width left for text once both margins and the indent are taken off.
    measured.room = contentsRect().width() - 2 * margin() - indentBy;
    return measured;
}

void FigureLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);

    // Where a plain label puts its text: a framed label indents it by half an x.
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Repeats QLabel's indent rule so the text lands where a plain label would draw it.
    const int indentBy = indent() >= 0 ? indent() : frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 - margin() : 0;
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (indentBy > 0) {
        if (align & Qt::AlignLeft)
            area.setLeft(area.left() + indentBy);
        else if (align & Qt::AlignRight)
            area.setRight(area.right() - indentBy);
    }
    style()->drawItemText(&painter, area, int(align), palette(), isEnabled(), text(), foregroundRole());

    // With no selection, the plain text is all that gets drawn.
    if (!hasSelectedText())
        return;
    // The selection: the same glyphs over the highlight, clipped to the selected characters.
    const QString shown = text();
    // The rectangle the text really covers, so that the selection starts from the text's left edge
    // and not from the label's.
    const QRect line = style()->itemTextRect(fontMetrics(), area, int(align), isEnabled(), shown);
    const int from = line.left() + fontMetrics().horizontalAdvance(shown.left(selectionStart()));
    const int width = fontMetrics().horizontalAdvance(selectedText());
    // The highlight spans the full height of the contents, only across the selected characters.
    const QRect selected(from, contentsRect().top(), width, contentsRect().height());
    painter.fillRect(selected, palette().color(QPalette::Highlight));
    // Clipping to the highlight lets the same text be drawn a second time in the highlighted
    // colour without touching the unselected glyphs.
    painter.setClipRect(selected);
    style()->drawItemText(&painter, area, int(align), palette(), isEnabled(), shown, QPalette::HighlightedText);
}
