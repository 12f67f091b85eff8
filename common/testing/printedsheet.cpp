/*
 * Prints a preview's sheet to a temporary PDF, checks with pdfinfo that it is one A4 page, and
 * reads its text back with pdftotext, compacted so that tests can search it regardless of spacing.
 */
#include "common/testing/printedsheet.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace common::testing {
namespace {

QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished() || pdftotext.exitCode() != 0)
        return QStringLiteral("pdftotext (poppler-utils) could not read ") + path + u' ' + pdftotext.errorString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

QString compact(QString text)
{
    // ⻚ and 〜 are replaced first because NFKC leaves them as they are; the ～ that 〜 becomes then
    // folds under NFKC along with the rest.
    text = text.replace(u'〜', u'～').replace(u'⻚', u'页').normalized(QString::NormalizationForm_KC);
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

QPrintPreviewDialog *openPreview(const QWidget *window)
{
    return window->findChild<QPrintPreviewDialog *>();
}

QString printedSheet(QPrintPreviewDialog *shown)
{
    // The folder and its PDF are removed when this returns, after pdfinfo and pdftotext have read
    // them.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sheet.pdf"));
    shown->printer()->setOutputFormat(QPrinter::PdfFormat);
    shown->printer()->setOutputFileName(path);
    shown->findChild<QPrintPreviewWidget *>()->print();
    shown->close();

    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    pdfinfo.waitForFinished();
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    if (!info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))) || !info.contains(QStringLiteral("(A4)"))) {
        qWarning("%s", qPrintable(info));
        return {};
    }
    return compact(pdfText(path));
}

} // namespace common::testing
