#include "serial/port_names.h"

#include <QDir>
#include <QFileInfo>

#include "serial/com_links.h"

#ifndef Q_OS_WIN
namespace {
QFileInfo com_link(int n) {
    return QFileInfo(QDir::current().filePath(QStringLiteral("com%1").arg(n)));
}
}  // namespace
#endif

QString device_for_com_port(int n) {
#ifdef Q_OS_WIN
    // A port file names the port; one that names none stands for itself, so that the
    // opening fails rather than opening COMn behind the user's back.
    const Com_link file = port_file(QDir::current(), n);
    return file.n != 0 ? file.device : QStringLiteral("COM%1").arg(n);
#else
    const QFileInfo link = com_link(n);
    if (link.exists()) {
        // Open the real device, so that lock files name it and not our link.
        const QString target = link.canonicalFilePath();
        return target.isEmpty() ? link.absoluteFilePath() : target;
    }
    // A link to an unplugged converter still names COM n: it must not fall back to a
    // built-in port.
    if (link.isSymLink()) return link.absoluteFilePath();
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}

bool com_port_link_present(int n) {
#ifdef Q_OS_WIN
    return port_file(QDir::current(), n).n != 0;
#else
    const QFileInfo link = com_link(n);
    return link.exists() || link.isSymLink();
#endif
}
