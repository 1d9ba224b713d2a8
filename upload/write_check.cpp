/*
 * Checks the file Write EEP would send before anything goes on the wire. An update file passes
 * unread, while an empty name or an unsound backup is refused through the log, the title and a
 * box. A sound backup's content is armed in the checked image. Refusal bundles the view, dialogs
 * and pump so each refusal shows the same text.
 */
#include "upload/write_check.h"

#include "base/dialogs.h"
#include "eeprom/backup_file.h"
#include "serial/pump.h"
#include "transfer/transfer_view.h"
#include "upload/checked_image.h"

namespace {
bool is_update_file(const QString& name) {
    return name.endsWith(QStringLiteral(".upd"), Qt::CaseInsensitive);
}

struct Refusal {
    Transfer_view& view;
    Dialogs& dialogs;
    Pump& pump;
    void operator()(const QString& fault) const {
        view.log(write_refusal(fault));
        view.set_title(write_refusal(fault));
        dialogs.message_box(write_refusal_box(fault));
        pump.check_ending();
    }
};
}  // namespace

QString write_refusal(const QString& fault) {
    return QStringLiteral("EEPROM write refused: ") + fault;
}

QString write_refusal_box(const QString& fault) {
    return write_refusal(fault) +
           QStringLiteral(
               "\r\n\r\nNothing was sent to the board. Mend or choose the backup, "
               "then press Write EEP again.");
}

QString no_backup_named() {
    return QStringLiteral("no backup named (give one to Read EEP or pick one with UPD File?)");
}

bool check_before_write(const QString& name, Checked_image& checked, Transfer_view& view,
                        Dialogs& dialogs, Pump& pump) {
    const Refusal refuse{view, dialogs, pump};
    // Cleared first, so a refused write or an update file leaves no earlier backup armed.
    checked.clear();
    // The suffix is matched case-insensitively, so "FW.UPD" also skips the backup check.
    if (is_update_file(name)) return true;
    if (name.isEmpty()) {
        refuse(no_backup_named());
        return false;
    }
    const Backup_file backup = load_backup(name);
    if (!backup.sound()) {
        refuse(backup.fault());
        return false;
    }
    checked.arm(name, backup.content);
    return true;
}
