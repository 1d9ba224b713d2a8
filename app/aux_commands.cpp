/*
 * Handles the window's smaller commands: the log separator, closing and reopening the port,
 * clearing and copying log lines, opening the manual and the about box. The constructor ties each
 * control's signal to its handler, and every handler works only through the form's members. The
 * free helpers build the separator's time text: they start from the locale's long time format
 * without the time zone, and fall back to a fixed 24-hour form when the locale's text is not
 * 8-bit.
 */
#include "app/aux_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "app/control_table.h"
#include "app/port_opening.h"
#include "app/shipped_files.h"
#include "app/text_editor.h"
#include "app/vimbo_form.h"
#include "record/session_record.h"

Aux_commands::Aux_commands(Vimbo_form& form) : f_(form) {
    f_.on(f_.Cmd_reserve_1, &QPushButton::clicked, [this] { Cmd_reserve_1_Click(); });
    f_.on(f_.Cmd_reserve_2, &QPushButton::clicked, [this] { Cmd_reserve_2_Click(); });
    f_.on(f_.List_1, &Line_list::double_clicked, [this] { List_1_DblClick(); });
    f_.on(f_.List_1, &Line_list::mouse_down, [this](Qt::MouseButton b) { List_1_MouseDown(b); });
    f_.on(f_.Cmd_read_infos, &QPushButton::clicked, [this] { Cmd_read_infos_Click(); });
    f_.on(f_.Cmd_Show_About, &QPushButton::clicked, [this] { Cmd_Show_About_Click(); });
}

// Writes a separator with the current time into the log, so the lines after it can be told from
// earlier ones; the hint then tells how to clear the log.
void Aux_commands::Cmd_reserve_1_Click() {
    f_.set_title(QStringLiteral("Resume [AT+] mode again before ending the program...."));
    f_.log(separator_line(time_of_day_text(locale, time_of_day())));
    f_.set_hint(QStringLiteral("DBclick on the list to clear the window..."));
}

// Toggles the port. The first click closes an open port and paints the port button red, and the
// next click hands over to the port button's own click handler to reopen it. When the port is
// already closed and the button is not red, only the caption is cleared.
void Aux_commands::Cmd_reserve_2_Click() {
    // A red port button means this command closed the port: the next click reopens it.
    if (f_.Cmd_com_usb->back_color() == colors::kRed) {
        f_.port_opening().Cmd_com_usb_Click();
        return;
    }
    if (f_.MSerial.PortOpen()) {
        f_.MSerial.set_PortOpen(false);
        f_.Cmd_com_usb->set_back_color(colors::kRed);
    }
    // The line being received stays: what arrives after a reopening is appended to it.
    f_.Cmd_reserve_2->set_caption(QString());
}

void Aux_commands::List_1_DblClick() {
    f_.List_1->clear_items();
    f_.record().note(QStringLiteral("Log emptied"));
}

// A right click copies the selected log line into the hint line.
void Aux_commands::List_1_MouseDown(Qt::MouseButton button) {
    if (button == Qt::RightButton) f_.set_hint(f_.List_1->selected_text());
}

void Aux_commands::Cmd_read_infos_Click() {
#ifdef Q_OS_WIN
    // The installed manual in C:\Vimbo\; otherwise the one beside the program (the portable
    // zip, another install folder).
    QString path = QStringLiteral("C:\\Vimbo\\vimbo_info.txt");
    // The fixed path stays chosen, even when it is missing, unless the copy beside the program
    // exists.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(kInfoFileName);
    if (!is_file(path) && is_file(beside)) path = QDir::toNativeSeparators(beside);
#else
    const QString path = info_file_path(QCoreApplication::applicationDirPath(), is_file);
#endif
    // Nothing is shown when no editor can be started.
    open_in_text_editor(f_.editor(), path);
}

void Aux_commands::Cmd_Show_About_Click() {
    f_.dialogs().message_box(about_text());
}

QString Aux_commands::about_text() {
    const QStringList lines{
        QStringLiteral("Copyright (C) 2026 the VIMBO project authors"),
        QStringLiteral("VIMBO service tool, made by its authors worldwide"),
        QString(),
        QStringLiteral("Check our web site for manuals, update and infos."),
        QStringLiteral("Send command [Pw ?] and [Pw F] to the controller!"),
        QString(),
        QStringLiteral("Manual: vimbo_info.txt, opened with [Read Infos]"),
        QStringLiteral("Settings: vimbo.set in the working folder"),
        QStringLiteral("Command examples: <engine id>_cmd.txt in the working folder"),
        QString(),
        QStringLiteral("*** SMS CONTROLLER ***"),
        QStringLiteral("Last compile: Augustus 2015"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString separator_line(const QString& time_text) {
    // With time text 12:05:09 the line is 33 equals signs, a blank, 12:05:09 and " =====".
    return QString(33, u'=') + u' ' + time_text + QStringLiteral(" =====");
}

// Keeps the long time format but drops each t outside quotes. A quote toggles the quoted state and
// is itself kept, so quoted literal text survives. Empty parentheses left behind are removed and
// blanks squeezed, so "h:mm:ss AP (t)" becomes "h:mm:ss AP".
QString time_of_day_format(const QString& long_format) {
    QString kept;
    bool quoted = false;
    for (QChar c : long_format) {
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') continue;  // the time zone
        kept += c;
    }
    kept.remove(QStringLiteral("()"));
    return kept.simplified();
}

QString time_of_day_text(const QLocale& locale, const QTime& time) {
    // Locales may separate AM/PM with a no-break space: shown as a plain blank.
    const QString text =
        locale.toString(time, time_of_day_format(locale.timeFormat(QLocale::LongFormat)))
            .simplified();
    // Any character above 255, or an empty text, makes the fixed HH:mm:ss form be used instead.
    const bool eight_bit =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; });
    if (eight_bit && !text.isEmpty()) return text;
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString info_file_path(const QString& app_dir, const std::function<bool(const QString&)>& exists) {
    return shipped_file_path(app_dir, kInfoFileName, kInfoFileName, exists);
}
