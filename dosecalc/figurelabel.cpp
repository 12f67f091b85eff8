/*
 * Draws a selectable label's figure where a plain label would, by its alignment within the
 * contents, instead of Qt's selectable layout from the top, then paints any mouse selection over
 * it.
 */
#include "dosecalc/figurelabel.h"

#include <QPainter>
#include <QStyle>

FigureLabel::FigureLabel(QWidget *parent) : QLabel(parent)
{
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::NoFocus);
}

void FigureLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);

    // Where a plain label puts its text: a framed label indents it by half an x.
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // A negative indent means the default: with a frame, half the advance of x less the margin (an
    // x of 8 pixels and a margin of 0 give 4); without a frame, none.
    const int indentBy = indent() >= 0 ? indent() : frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 - margin() : 0;
    // Resolved for right-to-left layouts, so that the indent is taken off the side where the text
    // actually starts.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (indentBy > 0) {
        if (align & Qt::AlignLeft)
            area.setLeft(area.left() + indentBy);
        else if (align & Qt::AlignRight)
            area.setRight(area.right() - indentBy);
    }
    style()->drawItemText(&painter, area, int(align), palette(), isEnabled(), text(), foregroundRole());

    if (!hasSelectedText())
        return;
    // The selection: the same glyphs over the highlight, clipped to the selected characters.
    const QString shown = text();
    // Where the whole line lands in the area; the selection's left edge is measured from the
    // text's own start.
    const QRect line = style()->itemTextRect(fontMetrics(), area, int(align), isEnabled(), shown);
    const int from = line.left() + fontMetrics().horizontalAdvance(shown.left(selectionStart()));
    const int width = fontMetrics().horizontalAdvance(selectedText());
    // Spans the full content height, so the highlight covers a line taller than the label.
    const QRect selected(from, contentsRect().top(), width, contentsRect().height());
    painter.fillRect(selected, palette().color(QPalette::Highlight));
    // The redraw in the highlighted-text colour is clipped to the selection, leaving the rest as
    // first drawn.
    painter.setClipRect(selected);
    style()->drawItemText(&painter, area, int(align), palette(), isEnabled(), shown, QPalette::HighlightedText);
}
