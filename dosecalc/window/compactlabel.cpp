/*
 * Paints the label text itself: it draws the frame, then lays out each paragraph with QTextLayout
 * and steps every line down exactly one em, with the baseline fixed at a rounded 0.88 em below the
 * top of each line's slot.
 */
#include "dosecalc/window/compactlabel.h"

#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

void CompactLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRectF area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // The pixel size of the font actually matched, which sets the height of one line.
    const qreal em = QFontInfo(font()).pixelSize();
    // Ideographs fill the em box, about 0.88 em of it above the baseline.
    const qreal baseline = std::round(em * 0.88);

    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    painter.setPen(palette().color(foregroundRole()));

    qreal top = 0;
    const QStringList paragraphs = text().split(QLatin1Char('\n'));
    // Splitting on \n and dropping a trailing \r means CRLF texts break once per line, not twice.
    for (QString paragraph : paragraphs) {
        if (paragraph.endsWith(QLatin1Char('\r')))
            paragraph.chop(1);
        QTextLayout layout(paragraph, font(), this);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            // For em 16 the baseline is round(14.08) = 14, so the line is placed at top + 14 −
            // ascent.
            line.setPosition(QPointF(0, top + baseline - line.ascent()));
            // top carries over from paragraph to paragraph, so each paragraph continues below the
            // last.
            top += em;
        }
        layout.endLayout();
        layout.draw(&painter, area.topLeft());
    }
}
