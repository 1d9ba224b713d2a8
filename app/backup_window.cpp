/*
 * Shows one EEPROM backup, or two side by side with their differences, the right side being a
 * second backup from the folder or bytes read from the board. Each loader fills the left and right
 * sides and then calls show_sides, which recomputes the diff, fills the labels and the hex view
 * and jumps to the first difference. The difference runs are walked with the buttons or F3 and
 * Shift+F3, wrapping at both ends. right_is_board_ decides whether the board's bytes can be saved
 * as a new backup file.
 */
#include "app/backup_window.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/hex_view.h"
#include "app/vimbo_form.h"
#include "eeprom/hex_digits.h"
#include "eeprom/image_file.h"

namespace {
const QString kPickFirst = QStringLiteral("Compare with...");

// Singular only for exactly one: 1 gives "1 byte", while 0 and 2 give "0 bytes" and "2 bytes".
QString counted(int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

// Key presses the window acts on itself, whichever of its widgets has the focus.
class F3_keys : public QObject {
  public:
    explicit F3_keys(Backup_window& window) : QObject(&window), window_(window) {}
    // Returning true consumes the F3 press so the watched widget does not act on it; every other
    // event passes on.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() != Qt::Key_F3) return false;
        if (key->modifiers().testFlag(Qt::ShiftModifier)) {
            window_.previous_difference();
        } else {
            window_.next_difference();
        }
        return true;
    }

  private:
    Backup_window& window_;
};
}  // namespace

Backup_window::Backup_window(Vimbo_form& form) : QDialog(&form), f_(form) {
    setObjectName(QStringLiteral("backup_window"));
    setModal(false);
    left_label_ = new QLabel(this);
    right_label_ = new QLabel(this);
    for (QLabel* l : {left_label_, right_label_}) {
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    pick_ = new QComboBox(this);
    pick_->setToolTip(QStringLiteral("Pick a second backup to compare with this one."));
    view_ = new Hex_view(this);
    count_ = new QLabel(this);
    position_ = new QLabel(this);
    count_->setTextFormat(Qt::PlainText);
    position_->setTextFormat(Qt::PlainText);
    previous_ = new QPushButton(QStringLiteral("Previous (Shift+F3)"), this);
    next_ = new QPushButton(QStringLiteral("Next difference (F3)"), this);
    save_ = new QPushButton(QStringLiteral("Save board as backup..."), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // With auto-default off, no button becomes the default when it takes the focus, so Return
    // presses none of them.
    for (QPushButton* b : {previous_, next_, save_, close}) b->setAutoDefault(false);

    auto* sides = new QHBoxLayout;
    sides->addWidget(left_label_, 1);
    sides->addWidget(right_label_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(count_, 1);
    buttons->addWidget(position_, 1);
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    buttons->addWidget(save_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sides);
    layout->addWidget(pick_);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);

    // Installed on the dialog and on the hex view, so F3 works while the view has the focus.
    auto* keys = new F3_keys(*this);
    installEventFilter(keys);
    view_->installEventFilter(keys);
    f_.on(previous_, &QPushButton::clicked, [this] { previous_difference(); });
    f_.on(next_, &QPushButton::clicked, [this] { next_difference(); });
    f_.on(save_, &QPushButton::clicked, [this] { save_board(); });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    // Item 0 is the prompt, so choosing it compares nothing; other names are taken as files in the
    // current folder.
    f_.on(pick_, &QComboBox::activated, [this](int index) {
        if (index > 0) compare_with(QDir::current().filePath(pick_->itemText(index)));
    });
}

Backup_window::~Backup_window() = default;

// The about lines are each trailer line that is not empty, then the byte count, then the fault
// when the backup is not sound; for 512 bytes the count reads "512 bytes in the records".
Backup_window::Side Backup_window::side_of(const Backup_file& backup) {
    Side side;
    side.name = QFileInfo(backup.name).fileName();
    side.bytes = backup.image.bytes;
    const eep::Image_trailer& t = backup.image.trailer;
    for (const QString& line : {t.model_line, t.size_line, t.date_line}) {
        if (!line.isEmpty()) side.about << line;
    }
    side.about << counted(int(side.bytes.size()), "byte", "bytes") +
                      QStringLiteral(" in the records");
    if (!backup.sound()) side.about << QStringLiteral("Not sound: ") + backup.fault();
    return side;
}

void Backup_window::show_backup(const QString& file) {
    left_file_ = load_backup(file);
    left_ = side_of(left_file_);
    // An empty right side means a single file is shown: show_sides tells a pair by a right name
    // that is not empty.
    right_ = Side{};
    right_is_board_ = false;
    fill_pick();
    show_sides();
}

void Backup_window::compare_with(const QString& file) {
    right_ = side_of(load_backup(file));
    right_is_board_ = false;
    show_sides();
}

void Backup_window::show_board(const Backup_file& backup, const QByteArray& board) {
    left_file_ = backup;
    left_ = side_of(backup);
    right_ = Side{};
    right_.name = QStringLiteral("Board");
    right_.bytes = board;
    if (const eep::Model* model = backup.image.model) {
        right_.about << QLatin1String(model->mcu_line);
    }
    right_.about << counted(int(board.size()), "byte", "bytes") + QStringLiteral(" read at ") +
                        QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat);
    // Only a board on the right makes the save button visible.
    right_is_board_ = true;
    fill_pick();
    show_sides();
}

// The folder's files, as the file list shows them.
void Backup_window::fill_pick() {
    pick_->clear();
    pick_->addItem(kPickFirst);
    pick_->addItems(QDir::current().entryList(QDir::Files, QDir::Name));
}

void Backup_window::show_sides() {
    const bool pair = !right_.name.isEmpty();
    // Without a pair the diff stays empty and the count shows only the left size.
    diff_ = pair ? eep::diff_images(left_.bytes, right_.bytes) : eep::Image_diff{};
    view_->set_images(left_.bytes, right_.bytes);
    left_label_->setText(side_text(false));
    right_label_->setText(side_text(true));
    right_label_->setVisible(pair);
    save_->setVisible(right_is_board_);
    previous_->setEnabled(!diff_.same());
    next_->setEnabled(!diff_.same());
    count_->setText(count_text());
    setWindowTitle(QStringLiteral("VIMBO backup: ") + left_.name +
                   (pair ? QStringLiteral(" against ") + right_.name : QString()));
    // Reset before go_to, so position_text gives nothing when there is no difference.
    current_ = -1;
    if (!diff_.same()) {
        go_to(0);
    } else {
        view_->set_current(0, 0);
        position_->setText(position_text());
    }
    // Grows to fit the new labels but never shrinks below the present size.
    resize(sizeHint().expandedTo(size()));
}

QString Backup_window::side_text(bool right) const {
    const Side& side = right ? right_ : left_;
    return (QStringList{side.name} + side.about).join(QLatin1Char('\n'));
}

QString Backup_window::count_text() const {
    // There are three cases: a single side gives its size, an identical pair gives the compared
    // count, and otherwise the text reads, for example, "5 bytes differ in 2 records (3 runs)".
    if (right_.name.isEmpty()) return counted(int(left_.bytes.size()), "byte", "bytes");
    if (diff_.same()) {
        return QStringLiteral("No difference: ") + counted(diff_.compared, "byte", "bytes") +
               QStringLiteral(" identical");
    }
    return counted(diff_.bytes, "byte differs", "bytes differ") + QStringLiteral(" in ") +
           counted(diff_.records, "record", "records") + QStringLiteral(" (") +
           counted(int(diff_.runs.size()), "run", "runs") + QLatin1Char(')');
}

QString Backup_window::position_text() const {
    if (current_ < 0) return {};
    const eep::Diff_run& run = diff_.runs[std::size_t(current_)];
    // A run at 0x10 of length 3 shows its start and 0x12, four hex digits each; a one-byte run
    // shows only its start.
    QString where = eep::hex_text(run.start, 4);
    if (run.length > 1) where += QLatin1Char('-') + eep::hex_text(run.start + run.length - 1, 4);
    return QStringLiteral("Difference %1 of %2 at ").arg(current_ + 1).arg(diff_.runs.size()) +
           where;
}

// The index must lie within the runs; callers pass 0 or a wrapped neighbour.
void Backup_window::go_to(int index) {
    current_ = index;
    const eep::Diff_run& run = diff_.runs[std::size_t(index)];
    view_->set_current(run.start, run.length);
    position_->setText(position_text());
}

// Both wrap around, so that every difference can be reached from any one.
void Backup_window::next_difference() {
    if (diff_.runs.empty()) return;
    // With 3 runs, next goes from 2 to 0. Before any move current_ is -1, so next goes to 0 and
    // previous to 2.
    go_to(current_ + 1 < int(diff_.runs.size()) ? current_ + 1 : 0);
}

void Backup_window::previous_difference() {
    if (diff_.runs.empty()) return;
    go_to(current_ > 0 ? current_ - 1 : int(diff_.runs.size()) - 1);
}

void Backup_window::save_board() {
    const eep::Model* model = left_file_.image.model;
    // Saving needs the board read on the right and a known model from the left backup, whose
    // prefix the name must carry.
    if (!right_is_board_ || !model) return;
    const QString suggested =
        QFileInfo(left_file_.name).fileName().left(4) + QStringLiteral("board.eep");
    const QString name = f_.dialogs().input_box(
        QStringLiteral("Save what was read from the board as a backup.\r\nThe name begins with ") +
            QLatin1String(model->prefix) + QStringLiteral(", the board's microcontroller type."),
        QStringLiteral("Save the board's EEPROM..."), suggested);
    f_.pump.check_ending();
    // An empty name, as from a cancelled box, saves nothing.
    if (name.isEmpty()) return;
    // The model found from the name must be the left backup's, else nothing is written.
    if (eep::model_for_name(QFileInfo(name).fileName()) != model) {
        f_.log(QStringLiteral("Board EEPROM not saved: the name must begin with ") +
               QLatin1String(model->prefix) + QStringLiteral("."));
        return;
    }
    Image_file image(f_.files, name);
    // Each step runs only while every step before it succeeded: after the first failure no further
    // line is written and nothing is committed.
    bool saved = image.create();
    for (const QString& line :
         backup_lines(*model, right_.bytes, QDateTime::currentDateTime(), QLocale::system())) {
        saved = saved && image.write_line(line);
    }
    saved = saved && image.commit();
    f_.log(saved ? QStringLiteral("Board EEPROM saved to; ") + name
                 : QStringLiteral("Board EEPROM not saved: ") + name +
                       QStringLiteral(" cannot be written."));
}
