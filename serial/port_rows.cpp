/*
 * Builds the rows of the port list. Each listed port becomes a row carrying the COM numbers whose
 * comN entries lead to it, and whether it is open here or held by another program. Entries that
 * lead to no listed port are added afterwards as rows of their own. The lock files are read once
 * and shared by every in-use check.
 */
#include "serial/port_rows.h"

#include <QFileInfo>
#include <algorithm>

#include "serial/port_holders.h"

namespace {
// The device open in this program is reported first; otherwise a lock file's holder gives the
// program and pid. An empty result means nobody holds it.
QString in_use(const QString& device, const QString& open_device, const Lock_files& locks) {
    if (!open_device.isEmpty() && device == open_device) return QStringLiteral("in use here");
    if (const auto holder = locks.holder(device)) {
        return QStringLiteral("in use by %1 (pid %2)").arg(holder->program).arg(holder->pid);
    }
    return {};
}
}  // namespace

std::vector<Port_row> port_rows(const std::vector<Port_info>& ports,
                                const std::vector<Com_link>& links, const QString& open_device) {
    std::vector<Port_row> rows;
    rows.reserve(ports.size() + links.size());
    // Marks each entry that matched a listed port, so that the second loop adds rows only for the
    // rest.
    std::vector<bool> link_used(links.size(), false);
    const Lock_files locks;
    for (const Port_info& port : ports) {
        Port_row row;
        row.info = port;
#ifdef Q_OS_WIN
        // COMn is COM n itself unless a port file sends COM n elsewhere.
        const int own = windows_com_number(port.device);
        // A port file numbered like this port moves that number away from it, so the port does not
        // keep its own number.
        const bool sent_elsewhere = std::any_of(links.begin(), links.end(),
                                                [own](const Com_link& l) { return l.n == own; });
        if (own > 0 && !sent_elsewhere) row.com_numbers << own;
        for (std::size_t i = 0; i < links.size(); ++i) {
            // Only port files that name a port count, and Windows port names are compared without
            // regard to case.
            if (!links[i].is_link ||
                links[i].device.compare(port.device, Qt::CaseInsensitive) != 0) {
                continue;
            }
            row.com_numbers << links[i].n;
            link_used[i] = true;
        }
#else
        // Both sides are compared as real paths, since links store where they point. A device
        // whose path cannot be resolved is compared under its listed name.
        const QString real = QFileInfo(port.device).canonicalFilePath();
        const QString device = real.isEmpty() ? port.device : real;
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (links[i].dangling || links[i].device != device) continue;
            row.com_numbers << links[i].n;
            link_used[i] = true;
        }
#endif
        row.in_use = in_use(port.device, open_device, locks);
        rows.push_back(row);
    }
    // Several comN may lead to the same unlisted device: one row for it.
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (link_used[i]) continue;
        const Com_link& link = links[i];
#ifdef Q_OS_WIN
        const bool gone = link.is_link;  // it names a port the system does not list
#else
        const bool gone = link.dangling;
#endif
        // The search starts after the listed ports, so it only finds rows that earlier entries
        // added for unlisted devices.
        auto same = std::find_if(rows.begin() + qsizetype(ports.size()), rows.end(),
                                 [&](const Port_row& r) { return r.info.device == link.device; });
        if (same != rows.end()) {
            same->com_numbers << link.n;
            continue;
        }
        Port_row row;
        row.com_numbers << link.n;
        row.info.device = link.device;
        row.plugged_in = !gone;
        if (gone) {
            row.info.description = QStringLiteral("not plugged in");
        } else if (!link.is_link) {
            row.info.description = QStringLiteral("a file in the working folder");
        }
        // A device that is gone gets no lock check.
        row.in_use = gone ? QString() : in_use(link.device, open_device, locks);
        rows.push_back(row);
    }
    return rows;
}
