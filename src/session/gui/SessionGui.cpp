/*
 * Connects the widget classes to the session's window-free facilities: Polish texts for Qt's own
 * widgets, message windows as the Messages presenter, and a ProgressWindow as the view of the
 * LongOperation singleton.
 */
#include "session/gui/SessionGui.h"

#include "session/gui/MessageWindow.h"
#include "session/gui/ProgressWindow.h"
#include "session/jobs/LongOperation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace SessionGui {

void installPolishTexts()
{
    // The application object is the translator's parent and keeps it alive; a translator that
    // fails to load is deleted instead.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void installMessageWindows()
{
    Messages::setPresenter(std::make_shared<WidgetMessagePresenter>());
}

ProgressWindow *installProgressWindow(QWidget *mainWindow)
{
    auto *window = new ProgressWindow(mainWindow);
    LongOperation::instance().setView(window);
    // Once the window is gone the long operations go on without one.
    QObject::connect(window, &QObject::destroyed, [] { LongOperation::instance().setView(nullptr); });
    return window;
}

} // namespace SessionGui
