/*
 * Adds keyboard commands to the log list: an event filter on List_1 catches key presses, runs
 * key() inside the form's handle wrapper and consumes the keys it acts on. Ctrl+F opens the find
 * window and F3 with or without Shift steps it; Ctrl+C copies the selected line and Ctrl+Shift+C
 * the whole log; Ctrl+S saves the log and Ctrl+T switches the times. Ctrl with plus, minus or 0
 * changes the font size, which is stored through user_prefs together with the size the list
 * started with. ask_save_name is a replaceable function, which by default opens a file dialog.
 */
#include "app/log_keys.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSaveFile>
#include <algorithm>

#include "app/line_list.h"
#include "app/log_find.h"
#include "app/user_prefs.h"
#include "app/vimbo_form.h"
#include "app/window_placement.h"
#include "record/record_file.h"
#include "record/session_record.h"

Log_keys::Log_keys(Vimbo_form& form)
    : f_(form), find_(std::make_unique<Log_find>(*form.List_1, &form)) {
    // The starting size is read before the saved size is applied, so Ctrl+0 returns to it.
    normal_points_ = f_.List_1->font().pointSize();
    show_font_points(user_prefs::log_font_points(normal_points_));
    ask_save_name = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(&f_, QStringLiteral("Save the log"), proposed,
                                            QStringLiteral("Text files (*.txt);;All files (*)"));
    };
    f_.List_1->installEventFilter(this);
}

Log_keys::~Log_keys() = default;

bool Log_keys::eventFilter(QObject* watched, QEvent* e) {
    // Every other event passes on unchanged.
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    bool taken = false;
    // Returning true keeps the list from also handling the key.
    f_.handle([&] { taken = key(k->key(), k->modifiers()); });
    return taken;
}

bool Log_keys::key(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Ctrl+F3 falls to the Ctrl switch and is not taken.
    if (key == Qt::Key_F3 && !ctrl) {
        find_next(!shift);
        return true;
    }
    if (!ctrl) return false;
    switch (key) {
        case Qt::Key_F:
            find();
            return true;
        case Qt::Key_C:
            shift ? copy_log() : copy_line();
            return true;
        case Qt::Key_S:
            save_log();
            return true;
        case Qt::Key_T:
            switch_times();
            return true;
        case Qt::Key_Plus:
        case Qt::Key_Equal:  // the plus key without Shift
            set_font_points(font_points() + 1);
            return true;
        case Qt::Key_Minus:
            set_font_points(font_points() - 1);
            return true;
        case Qt::Key_0:
            set_font_points(normal_points_);
            return true;
        default:
            return false;
    }
}

void Log_keys::find() {
    place_beside(*find_, f_);  // it takes the keys: they are what it is for
    find_->begin();
}

void Log_keys::find_next(bool forward) {
    if (forward) {
        find_->next();
    } else {
        find_->previous();
    }
}

void Log_keys::copy_line() {
    const int row = f_.List_1->selected_index();
    // Copies the row as shown, with its time when times are on.
    if (row >= 0) QGuiApplication::clipboard()->setText(f_.List_1->shown_text(row));
}

void Log_keys::copy_log() {
    QGuiApplication::clipboard()->setText(log_text(QStringLiteral("\n")));
}

QString Log_keys::log_text(const QString& line_end) const {
    QString text;
    for (int row = 0; row < f_.List_1->count(); ++row) {
        text += f_.List_1->shown_text(row);
        text += line_end;
    }
    return text;
}

// The whole log as shown, CR LF after each line, one byte per character. The file appears
// only when it is complete; a failure leaves what was there before and says why.
void Log_keys::save_log() {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(f_.wall_ms());
    const QString proposed = QDir::current().filePath(record::saved_log_name(now));
    const QString name = ask_save_name(proposed);
    f_.pump.check_ending();
    // A cancelled dialog gives an empty name, and nothing is written.
    if (name.isEmpty()) return;
    QSaveFile file(name);
    if (file.open(QIODevice::WriteOnly)) {
        // toLatin1 writes one byte per character, which is all the store holds.
        file.write(log_text(QStringLiteral("\r\n")).toLatin1());
        // Only commit puts the file in place; until then the old file stays.
        if (file.commit()) {
            f_.record().note(QStringLiteral("Log saved to ") + QDir::toNativeSeparators(name));
            return;
        }
    }
    // Reached when either the open or the commit fails; errorString gives the reason.
    f_.dialogs().message_box(QStringLiteral("The log was not saved to ") +
                             QDir::toNativeSeparators(name) + QStringLiteral(":\r\n\r\n") +
                             file.errorString());
}

void Log_keys::switch_times() {
    f_.List_1->set_show_times(!f_.List_1->show_times());
}

int Log_keys::font_points() const {
    return f_.List_1->font().pointSize();
}

void Log_keys::set_font_points(int points) {
    show_font_points(points);
    // Stores the size actually shown after clamping: Ctrl+minus at kSmallestPoints stores
    // kSmallestPoints again.
    user_prefs::set_log_font_points(font_points(), normal_points_);
}

void Log_keys::show_font_points(int points) {
    QFont font = f_.List_1->font();
    font.setPointSize(std::clamp(points, kSmallestPoints, kLargestPoints));
    // setFont only on a real change, since a FontChange makes the list drop its layout cache.
    if (font != f_.List_1->font()) f_.List_1->setFont(font);
}
