/*
 * Hooks a calculator window up to copy its working as plain text or open it on the check sheet,
 * both through window-wide shortcuts and through right-click menus on chosen controls. Every
 * request calls the WorkingSource again, stamps it with the window's title and version, and passes
 * it to workingRecord or openCheckSheetPreview with the current time. Shortcuts and menu actions
 * run the same copyWorking and printWorking, so both routes give the same record.
 */
#include "common/guard/workingoffer.h"

#include "common/credits.h"
#include "common/eventguard.h"
#include "common/guard/checksheet.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>

namespace common {
namespace {

const QKeySequence copyWorkingKey(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
const QKeySequence printWorkingKey(Qt::CTRL | Qt::Key_P);

// The window's working as it stands, under the program's name and version.
Working workingOf(const QWidget *window, const WorkingSource &source)
{
    Working working = source();
    // Whatever the source put in program is overwritten, so the name and version always come from
    // the window.
    working.program = window->windowTitle()
                      + QStringLiteral("（版本 %1）").arg(QString::fromUtf16(credits::versionText));
    return working;
}

void copyWorking(const QWidget *window, const WorkingSource &source)
{
    QGuiApplication::clipboard()->setText(workingRecord(workingOf(window, source), QDateTime::currentDateTime()));
}

void printWorking(QWidget *window, const WorkingSource &source)
{
    openCheckSheetPreview(window, workingOf(window, source), QDateTime::currentDateTime());
}

void showMenu(QWidget *window, const WorkingSource &source, QWidget *control, const QPoint &at)
{
    auto *box = qobject_cast<QLineEdit *>(control);
    // A line edit keeps its standard editing menu with our items added below it; any other control
    // gets an empty menu parented to the window.
    QMenu *menu = box ? box->createStandardContextMenu() : new QMenu(window);
    if (auto *figure = qobject_cast<QLabel *>(control)) {
        menu->addAction(QStringLiteral("复制"), figure, [figure] {
            QGuiApplication::clipboard()->setText(figure->hasSelectedText() ? figure->selectedText() : figure->text());
        });
    }
    // The separator is added only when there are items above it, so a plain control's menu does
    // not start with a line.
    if (!menu->isEmpty())
        menu->addSeparator();
    QAction *record = menu->addAction(QStringLiteral("复制计算记录"), window,
                                      guarded([window, source] { copyWorking(window, source); }));
    record->setShortcut(copyWorkingKey);
    // The key shown here is only a reminder; the window-wide QShortcut set up in offerWorking is
    // what answers it outside the menu.
    record->setShortcutVisibleInContextMenu(true);
    QAction *sheet = menu->addAction(QStringLiteral("打印计算记录…"), window,
                                     guarded([window, source] { printWorking(window, source); }));
    sheet->setShortcut(printWorkingKey);
    sheet->setShortcutVisibleInContextMenu(true);
    // Each right-click builds a new menu, and deleting it on close keeps these menus from piling
    // up under the window.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(control->mapToGlobal(at));
}

} // namespace

void offerWorking(QWidget *window, const QList<QWidget *> &withMenus, WorkingSource working)
{
    QObject::connect(new QShortcut(copyWorkingKey, window), &QShortcut::activated, window,
                     guarded([window, working] { copyWorking(window, working); }));
    QObject::connect(new QShortcut(printWorkingKey, window), &QShortcut::activated, window,
                     guarded([window, working] { printWorking(window, working); }));
    for (QWidget *control : withMenus) {
        // With this policy the control sends customContextMenuRequested in place of its default
        // menu; the point is in the control's coordinates, which is why showMenu maps it to
        // global.
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(control, &QWidget::customContextMenuRequested, window,
                         guarded([window, working, control](const QPoint &at) { showMenu(window, working, control, at); }));
    }
}

} // namespace common
