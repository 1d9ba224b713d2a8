/*
 * Finds, reads and makes the comN entries of the working folder that map COM numbers 1 to 16 to
 * serial devices. Outside Windows these are symbolic links; on Windows they are one-line port
 * files. com_links scans the numbers in order and builds one Com_link per entry it finds, while
 * port_file and port_named_in read a single port file. make_com_link and make_port_file write an
 * entry only after checking the number and whatever entry is already there. default_com_number
 * picks a number from the user's box or from the scanned entries. Each maker returns an empty text
 * on success, or one line for the log.
 */
#include "serial/com_links.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "base/sentence.h"
#include "serial/number_text.h"

namespace {
QString link_name(int n) {
    return QStringLiteral("com%1").arg(n);
}
}  // namespace

std::vector<Com_link> com_links(const QDir& folder) {
    std::vector<Com_link> links;
#ifndef Q_OS_WIN
    for (int n = 1; n <= 16; ++n) {
        const QFileInfo entry(folder.filePath(link_name(n)));
        // A dangling link reports exists() as false, so isSymLink is checked as well. A number
        // with neither is skipped.
        if (!entry.isSymLink() && !entry.exists()) continue;
        Com_link link;
        link.n = n;
        link.path = entry.absoluteFilePath();
        link.is_link = entry.isSymLink();
        link.target = link.is_link ? entry.symLinkTarget() : QString();
        link.dangling = link.is_link && !entry.exists();
        // canonicalFilePath is empty for a link that points nowhere, so its written target stands
        // in as the device.
        link.device = link.dangling ? link.target : entry.canonicalFilePath();
        links.push_back(link);
    }
#else
    links = port_files(folder);
#endif
    return links;
}

QString port_file_name(int n) {
    return QStringLiteral("com%1-port.txt").arg(n);
}

QString port_named_in(const QByteArray& text) {
    const qsizetype end = text.indexOf('\n');
    // Only the first line counts, trimmed. Text without a newline is taken whole.
    const QString line = QString::fromLatin1(end < 0 ? text : text.left(end)).trimmed();
    const int n = windows_com_number(line);
    // The number written back has to match the text exactly. "COM05" parses to 5, but "05" is not
    // "5", so it names no port. "com5" is answered as "COM5".
    return n > 0 && line.mid(3) == QString::number(n) ? QStringLiteral("COM%1").arg(n) : QString();
}

Com_link port_file(const QDir& folder, int n) {
    QFile file(folder.filePath(port_file_name(n)));
    // A missing or unreadable file gives a default Com_link, whose n of 0 means there is none.
    if (!file.open(QIODevice::ReadOnly)) return {};
    Com_link link;
    link.n = n;
    link.path = QFileInfo(file).absoluteFilePath();
    // At most 256 bytes are read, which is enough for the one line.
    link.target = port_named_in(file.read(256));
    // A file that names no port stays in the list with is_link false, and its own path as the
    // device.
    link.is_link = !link.target.isEmpty();
    link.device = link.is_link ? link.target : link.path;
    return link;
}

std::vector<Com_link> port_files(const QDir& folder) {
    std::vector<Com_link> files;
    for (int n = 1; n <= 16; ++n) {
        const Com_link file = port_file(folder, n);
        if (file.n != 0) files.push_back(file);
    }
    return files;
}

int default_com_number(const QString& box_text, const std::vector<Com_link>& links) {
    const double box = round_half_even(leading_number(box_text.trimmed()));
    // A box number outside 1 to 16 falls through to the scan. With com1 and com2 present, for
    // example, the scan gives 3.
    if (box >= 1 && box <= 16) return int(box);
    for (int n = 1; n <= 16; ++n) {
        const bool taken =
            std::any_of(links.begin(), links.end(), [n](const Com_link& l) { return l.n == n; });
        if (!taken) return n;
    }
    // This is reached only when all sixteen numbers are taken.
    return 1;
}

QString make_com_link(const QDir& folder, int n, const QString& target) {
    const QString name = link_name(n);
    // The number is checked before anything on disk is looked at.
    if (n < 1 || n > 16) return QStringLiteral("COM %1: choose a number 1 to 16.").arg(n);
    const QFileInfo device(target);
    // A target that is itself a link to nothing gets its own message. In both cases the existing
    // comN is left untouched.
    if (!device.exists()) {
        return device.isSymLink()
                   ? QStringLiteral("%1 points nowhere: the converter has gone. %2 not changed.")
                         .arg(target, name)
                   : QStringLiteral("%1 is gone (unplugged?). %2 not changed.").arg(target, name);
    }
    const QString path = folder.absoluteFilePath(name);
    const QFileInfo old(path);
    const bool replacing = old.isSymLink();
    // A regular file or folder with the link's name is never replaced; only an older link is.
    if (old.exists() && !replacing) {
        return QStringLiteral(
                   "%1 is a file, not a link: left as it is. Choose another COM "
                   "number or move the file away.")
            .arg(path);
    }
    // A link that already points at the device is left as it is and counts as success.
    if (replacing && old.symLinkTarget() == device.absoluteFilePath()) return {};
    // Writability is checked before the old link is removed, so an unwritable folder does not lose
    // the old link.
    if (!QFileInfo(folder.absolutePath()).isWritable()) {
        return QStringLiteral("The working folder %1 is not writable: %2 not made.")
            .arg(folder.absolutePath(), name);
    }
    const QString old_target = replacing ? old.symLinkTarget() : QString();
    QFile existing(path);
    // The old link is removed first because QFile::link does not overwrite an existing entry.
    if (replacing && !existing.remove()) {
        return QStringLiteral("%1 cannot be replaced: %2")
            .arg(path, as_sentence(existing.errorString()));
    }
    QFile made(target);
    if (!made.link(path)) {
        const QString why = made.errorString();
        // The result of putting the old link back is not checked; the reply reports the original
        // failure.
        if (replacing) QFile::link(old_target, path);  // put the old link back
        return QStringLiteral("%1 cannot be made: %2").arg(path, as_sentence(why));
    }
    return {};
}

QString make_port_file(const QDir& folder, int n, const QString& port) {
    if (n < 1 || n > 16) return QStringLiteral("COM %1: choose a number 1 to 16.").arg(n);
    const QString name = port_file_name(n);
    const Com_link old = port_file(folder, n);
    // A port file that names no port is the user's own file and is left as it is.
    if (old.n != 0 && !old.is_link) {
        return QStringLiteral(
                   "%1 names no port: left as it is. Choose another COM number or move the "
                   "file away.")
            .arg(old.path);
    }
    // The same port, in any letter case, needs no write.
    if (old.n != 0 && old.target.compare(port, Qt::CaseInsensitive) == 0) return {};
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failure
    // leaves the old port file as it was.
    QSaveFile file(folder.absoluteFilePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(port.toLatin1() + "\r\n") < 0 ||
        !file.commit()) {
        return QStringLiteral("%1 cannot be made: %2")
            .arg(folder.absoluteFilePath(name), as_sentence(file.errorString()));
    }
    return {};
}

int windows_com_number(const QString& port_name) {
    if (!port_name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) return 0;
    bool number = false;
    // Whatever follows "COM" must be a whole positive number: "COM0", "COM" and "COMx" all give 0.
    const int n = port_name.mid(3).toInt(&number);
    return number && n > 0 ? n : 0;
}
