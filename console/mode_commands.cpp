/*
 * Builds the strings the console writes to change the board's mode from the board dialogue
 * constants. initialize_writes turns each byte of board::kInitialize into its own one-character
 * string, so each byte goes as a separate write.
 */
#include "console/mode_commands.h"

#include "serial/board_dialogue.h"

bool is_ic_case(const QString& module_box_text) {
    return module_box_text.startsWith(QLatin1String("ic"), Qt::CaseSensitive);
}

QString at_mode_command(bool ic_case) {
    const QString command = QString(QLatin1Char(board::kEnterAtMode));
    return ic_case ? command : command + QLatin1Char(board::kCr);
}

QString pc_mode_command() {
    return QString(QLatin1Char(board::kEnterPcCommandMode));
}

QStringList initialize_writes() {
    QStringList writes;
    for (const char byte : board::kInitialize) writes << QString(QLatin1Char(byte));
    return writes;
}
