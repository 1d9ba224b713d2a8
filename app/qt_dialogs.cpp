#include "app/qt_dialogs.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

#include "app/app_title.h"

namespace {
QString shown(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}
}  // namespace

// The texts quote file names and lines from the board: shown as they are, never taken for
// rich text (which Qt guesses from the content otherwise).
void Qt_dialogs::message_box(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kAppTitle, shown(text), QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString Qt_dialogs::input_box(const QString& prompt, const QString& title,
                              const QString& default_answer) {
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(title);
    dialog.setLabelText(shown(prompt));
    dialog.setTextValue(default_answer);
    for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}
