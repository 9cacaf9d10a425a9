#include "session/gui/SessionGui.h"

#include "session/gui/MessageWindow.h"
#include "session/gui/ProgressWindow.h"
#include "session/jobs/LongOperation.h"

namespace SessionGui {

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
