/*
 * Builds the Qt application with the Fusion style, then the main window over Qt event services and
 * a Qt serial port backend, and runs the event loop until the window's quit action exits with 0.
 */
#include "app/program_start.h"

#include <QApplication>
#include <QStyleFactory>

#include "app/vimbo_form.h"
#include "serial/qt_event_services.h"
#include "serial/qt_port_backend.h"

int run_program(int argc, char* argv[], QObject* window_watcher) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("vimbo"));
    Qt_event_services events;
    Vimbo_form form({events, std::make_unique<Qt_port_backend>(), nullptr, nullptr,
                     [] { QCoreApplication::exit(0); }});
    // The watcher, when given, sees the window's events before the window does.
    if (window_watcher) form.installEventFilter(window_watcher);
    form.show();
    return QApplication::exec();
}
