#pragma once
#include <QString>

class Checked_image;
class Transfer_view;
class Dialogs;
class Pump;

// Write EEP reads the whole backup and checks it before anything goes on the wire (before
// the sign-on wait and the start byte). A sound backup is armed in checked, to be sent
// exactly as it was read; a faulty one is refused with one log line, a message box and
// the title, and nothing is sent. An update file (".upd") is sent uninterpreted, as ever.
// name is the file the write would send (backup_to_write). Returns whether it may go on.
bool check_before_write(const QString& name, Checked_image& checked, Transfer_view& view,
                        Dialogs& dialogs, Pump& pump);

// "EEPROM write refused: " and what is wrong, as the log and the title show it.
QString write_refusal(const QString& fault);
// The message box: the refusal, an empty line, and that nothing was sent.
QString write_refusal_box(const QString& fault);
// Why there is nothing to check: no name given to Read EEP and no file picked.
QString no_backup_named();
