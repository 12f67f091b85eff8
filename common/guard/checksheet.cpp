// The sheet and its print preview: the module of their own that the calculators load on the
// first print (checksheetmodule.cpp), the one place that links Qt's print support.
#include "common/guard/checksheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include <algorithm>

namespace common {
namespace {

const QStringList signers{QStringLiteral("计算者"), QStringLiteral("核对者"), QStringLiteral("日期")};
// Kept at the foot of the page for the signatures, whatever the record's length: a rule, room
// to sign in, and the blanks' line.
constexpr qreal kSignatureRoom = 22; // mm
constexpr qreal kRuleAbove = 4;
constexpr qreal kSigningRoom = 12;
// Kept above the signatures for the line that says the record did not fit.
constexpr qreal kCutNoteRoom = 6;
const QString cutNote = QStringLiteral("（记录超出一页，以下未能印出，请核对屏幕上的完整记录。）");

// The program's own font, the CJK one its windows are written in, at a size for paper.
QFont sheetFont(qreal points, bool bold = false)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Writes down the page from the top, each text wrapped to the width left beside its indent.
class SheetWriter {
public:
    SheetWriter(QPrinter *printer, QPainter &painter)
        : m_painter(painter), m_millimetre(printer->resolution() / 25.4),
          m_page(QPointF(0, 0), printer->pageRect(QPrinter::DevicePixel).size())
    {
        // A line of one device pixel all but vanishes at a printer's resolution.
        m_painter.setPen(QPen(Qt::black, mm(0.25)));
    }

    qreal mm(qreal millimetres) const { return millimetres * m_millimetre; }

    // What does not fit above the signatures is left out rather than pushing them off the page,
    // and the sheet says so where it stops: no one should sign a record that looks whole but is
    // not.
    void write(const QString &text, const QFont &font, qreal indent = 0)
    {
        if (m_cut)
            return;
        m_painter.setFont(font);
        constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        const qreal top = std::min(m_top, m_bottom);
        const QRectF room(m_page.left() + indent, top, m_page.width() - indent, m_bottom - top);
        QRectF used;
        if (m_painter.boundingRect(room, flags, text).bottom() <= m_bottom) {
            m_painter.drawText(room, flags, text, &used);
        } else {
            m_cut = true;
            m_painter.drawText(room.adjusted(-indent, 0, 0, mm(kCutNoteRoom)), flags, cutNote, &used);
        }
        m_top = used.bottom();
    }

    void skip(qreal millimetres) { m_top += mm(millimetres); }

    void rule()
    {
        m_painter.drawLine(QPointF(m_page.left(), m_top), QPointF(m_page.right(), m_top));
    }

    // A rule, and under it a row of labelled blanks to sign on by hand: right under what was
    // written, or in the room kept at the foot of the page when the record took all the rest.
    void signatures(const QStringList &labels, const QFont &font)
    {
        m_top = std::min(m_top, m_bottom + mm(kCutNoteRoom)) + mm(kRuleAbove);
        rule();
        m_painter.setFont(font);
        const qreal baseline = m_top + mm(kSigningRoom);
        const qreal column = m_page.width() / labels.size();
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const qreal left = m_page.left() + i * column;
            const QString label = labels[i] + QStringLiteral("：");
            m_painter.drawText(QPointF(left, baseline), label);
            const qreal start = left + m_painter.fontMetrics().horizontalAdvance(label);
            m_painter.drawLine(QPointF(start, baseline), QPointF(left + column - mm(6), baseline));
        }
    }

private:
    QPainter &m_painter;
    qreal m_millimetre;
    QRectF m_page;
    qreal m_top = 0;
    qreal m_bottom = m_page.bottom() - mm(kSignatureRoom + kCutNoteRoom);
    bool m_cut = false;
};

// Paints the sheet on the printer's first page.
void printCheckSheet(QPrinter *printer, const SheetContent &content)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    SheetWriter sheet(printer, painter);

    sheet.write(content.heading.value(0), sheetFont(14, true));
    sheet.skip(1);
    sheet.write(content.heading.value(1), sheetFont(10.5));
    sheet.skip(2);
    sheet.rule();
    const QFont body = sheetFont(10.5);
    for (const RecordSection &section : content.sections) {
        sheet.skip(3);
        sheet.write(section.title, sheetFont(10.5, true));
        for (const QString &line : section.lines)
            sheet.write(line, body, sheet.mm(5));
    }
    sheet.signatures(signers, sheetFont(12));
}

} // namespace
} // namespace common

Q_DECL_EXPORT void desktrioOpenCheckSheetPreview(QWidget *parent, const common::SheetContent &sheet)
{
    auto *preview = new QPrintPreviewDialog(parent);
    preview->setObjectName(QStringLiteral("PrintPreview"));
    preview->setWindowTitle(QStringLiteral("打印计算记录"));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // Tall enough to read the page at its full width, yet within the screen.
    const QRect screen = parent->screen()->availableGeometry();
    preview->resize(std::min(screen.width(), 860), screen.height() * 9 / 10);
    QPrinter *printer = preview->printer();
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 20, 15),
                                       QPageLayout::Millimeter));
    printer->setDocName(sheet.documentName);
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [sheet](QPrinter *target) { common::printCheckSheet(target, sheet); });
    preview->open();
}
