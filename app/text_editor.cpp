/*
 * Opens a file in a text editor or a folder in a file browser through the given launcher, as a
 * detached process. On Windows the programs are fixed: notepad for files, explorer for folders.
 * Elsewhere the two-argument forms look up this machine's tools first, and the three-argument
 * forms take that environment as given.
 */
#include "app/text_editor.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

Editor_environment Editor_environment::of_this_machine() {
    Editor_environment env;
    env.xdg_open = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // The first program found wins: x-terminal-emulator before xterm; if neither is found,
    // terminal stays empty.
    for (const char* name : {"x-terminal-emulator", "xterm"}) {
        env.terminal = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!env.terminal.isEmpty()) break;
    }
    // VISUAL is used when set and not empty; otherwise EDITOR, which may also be empty.
    env.visual_or_editor = qEnvironmentVariable("VISUAL");
    if (env.visual_or_editor.isEmpty()) env.visual_or_editor = qEnvironmentVariable("EDITOR");
    return env;
}

bool open_in_text_editor(Editor_launcher& launcher, const QString& file) {
#ifdef Q_OS_WIN
    return launcher.start_detached(QStringLiteral("C:\\WINDOWS\\notepad.exe"),
                                   {QDir::toNativeSeparators(file)});
#else
    return open_in_text_editor(launcher, file, Editor_environment::of_this_machine());
#endif
}

bool open_in_text_editor(Editor_launcher& launcher, const QString& file,
                         const Editor_environment& env) {
    // xdg-open is preferred whenever it was found; the launcher's result is returned as is.
    if (!env.xdg_open.isEmpty()) return launcher.start_detached(env.xdg_open, {file});
    // Without xdg-open, both a terminal and an editor are needed, e.g. "xterm -e vi file"; with
    // either missing nothing is started and false is returned.
    if (!env.terminal.isEmpty() && !env.visual_or_editor.isEmpty()) {
        return launcher.start_detached(env.terminal,
                                       {QStringLiteral("-e"), env.visual_or_editor, file});
    }
    return false;
}

bool open_folder(Editor_launcher& launcher, const QString& folder) {
#ifdef Q_OS_WIN
    return launcher.start_detached(QStringLiteral("explorer.exe"),
                                   {QDir::toNativeSeparators(folder)});
#else
    return open_folder(launcher, folder, Editor_environment::of_this_machine());
#endif
}

bool open_folder(Editor_launcher& launcher, const QString& folder, const Editor_environment& env) {
    // Folders have no terminal fallback: without xdg-open nothing is launched.
    if (env.xdg_open.isEmpty()) return false;
    return launcher.start_detached(env.xdg_open, {folder});
}
