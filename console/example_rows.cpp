/*
 * Text rules for a command examples file: its name from the engine id, the mode digit from the
 * command line's colour, the rows of one mode, and how a clicked row splits into a command and its
 * description.
 */
#include "console/example_rows.h"

#include "base/colors.h"
#include "base/text_lines.h"

QString examples_file_name(const QString& module_id) {
    return trim_blanks(module_id) + QStringLiteral("_cmd.txt");
}

std::optional<QChar> mode_digit_for(const QColor& command_line_color) {
    if (command_line_color == colors::kBlue) return QLatin1Char('2');
    if (command_line_color == colors::kRed) return QLatin1Char('1');
    return std::nullopt;
}

std::optional<QString> list_row(const QString& line, QChar mode_digit) {
    const QString trimmed = trim_blanks(line);
    if (trimmed.isEmpty() || trimmed.at(0) != mode_digit) return std::nullopt;
    // The digit and the one separator after it, whatever that character is.
    return trim_blanks(trimmed.mid(2));
}

QStringList list_rows(const QByteArray& content, QChar mode_digit) {
    QStringList rows;
    for (const QString& line : split_lines(content)) {
        if (auto row = list_row(line, mode_digit)) rows << *row;
    }
    return rows;
}

bool is_heading_row(const QString& trimmed_row) {
    return trimmed_row.startsWith(QLatin1Char('*')) || trimmed_row.startsWith(QLatin1Char('!'));
}

Row_parts split_list_row(const QString& row) {
    const QString trimmed = trim_blanks(row);
    if (trimmed.isEmpty()) return {};
    if (is_heading_row(trimmed)) return {Row_parts::Kind::heading, trimmed, {}};
    // The search starts at index 11, so runs of three blanks before the 12th character are
    // ignored. A row with no later run gives nothing.
    const qsizetype at = trimmed.indexOf(QLatin1String("   "), kRowSplitFrom - 1);
    if (at < 0 || at + 1 > kRowSplitLimit) return {};
    // The command is everything before the run, and the description keeps the run's last two
    // blanks until it is trimmed. A run at index 20 makes the first 20 characters, trimmed, the
    // command.
    return {Row_parts::Kind::example, trim_blanks(trimmed.left(at)),
            trim_blanks(trimmed.mid(at + 1))};
}
