#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGenericPlugin>
#include <QSaveFile>
#include <QWidget>
#include <QWindow>

// A Qt plugin that writes down where the named controls of every shown window lie, so that a
// script can click a control by its name instead of by a copy of the layout's coordinates. The
// programs know nothing of it: Qt loads it into any program started with
// QT_QPA_GENERIC_PLUGINS=controlplaces:<folder> (and QT_PLUGIN_PATH pointing at the folder
// above generic/).
//
// Each time a window is exposed, <folder>/<window's objectName> is written anew, in pixels of
// the screen (QT_SCALE_FACTOR applied), counted from the top-left corner of the window's
// client area:
//   window <native window id>
//   <control's objectName> <left> <top> <width> <height>
//   ...
namespace {

class PlacesWriter : public QObject {
public:
    explicit PlacesWriter(const QString &folder) : m_folder(folder) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && object->isWindowType()
            && static_cast<QWindow *>(object)->isExposed()) {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->windowHandle() == object && !window->objectName().isEmpty())
                    write(window);
            }
        }
        return false;
    }

private:
    void write(QWidget *window) const
    {
        const qreal scale = window->devicePixelRatioF();
        QByteArray places = "window " + QByteArray::number(window->winId()) + '\n';
        for (const QWidget *control : window->findChildren<QWidget *>()) {
            if (control->objectName().isEmpty())
                continue;
            const QRect place(control->mapTo(window, QPoint(0, 0)) * scale, control->size() * scale);
            places += control->objectName().toUtf8() + ' ' + QByteArray::number(place.x()) + ' '
                      + QByteArray::number(place.y()) + ' ' + QByteArray::number(place.width()) + ' '
                      + QByteArray::number(place.height()) + '\n';
        }
        // Whole or not at all: a script may read the file at any moment.
        QSaveFile file(QDir(m_folder).filePath(window->objectName()));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(places);
            file.commit();
        }
    }

    QString m_folder;
};

} // namespace

// Outside the anonymous namespace: the plugin's metadata and instance hooks refer to the class.
class ControlPlacesPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "controlplaces.json")

public:
    QObject *create(const QString &key, const QString &argument) override
    {
        if (key.compare(QLatin1String("controlplaces"), Qt::CaseInsensitive) != 0 || argument.isEmpty())
            return nullptr;
        return new PlacesWriter(argument);
    }
};

#include "controlplaces.moc"
