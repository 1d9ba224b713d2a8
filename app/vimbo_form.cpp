/*
 * Builds and runs the main window. The constructor takes each outside service from Form_services
 * or makes a real one it owns. It builds the controls from the control table and starts the
 * session record, then creates the handler rooms, each given the window. It wires the port's
 * callbacks, each handler run through handle(), and ends with Form_Load. Exit goes through
 * Cmd_exit_Click: it closes the port and files, notes the exit in the record, asks the pump to end
 * and quits; closeEvent routes a window close to it once.
 */
#include "app/vimbo_form.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include "app/app_title.h"
#include "app/aux_commands.h"
#include "app/backup_viewer.h"
#include "app/board_compare.h"
#include "app/control_table.h"
#include "app/examples.h"
#include "app/form_transfer_view.h"
#include "app/gsm_check.h"
#include "app/log_keys.h"
#include "app/modes.h"
#include "app/port_chooser.h"
#include "app/port_opening.h"
#include "app/receiver.h"
#include "app/record_menu.h"
#include "app/sending.h"
#include "app/settings_file.h"
#include "app/upload_commands.h"
#include "app/user_prefs.h"
#include "base/programming_error.h"
#include "eeprom/eeprom_read.h"
#include "record/record_file.h"
#include "record/session_record.h"
#include "serial/failures.h"
#include "serial/qt_port_list.h"

// Q_INIT_RESOURCE may not be used inside a namespace, so it is called from this file-scope
// function; the window icon below is read only after it.
static void load_resources() {
    Q_INIT_RESOURCE(resources);
}

Vimbo_form::Vimbo_form(Form_services services, QWidget* parent)
    : QWidget(parent),
      MSerial(services.events, std::move(services.port)),
      pump(services.events),
      quit_(std::move(services.quit)),
      wall_ms_(services.wall_ms ? std::move(services.wall_ms)
                                : [] { return QDateTime::currentMSecsSinceEpoch(); }) {
    setObjectName(QStringLiteral("vimbo_form"));
    // Each of the three services follows the same rule: a given pointer is used but not owned;
    // with none, a real one is made, held in the matching own_ member, and the plain pointer
    // points into it.
    if (services.dialogs) {
        dialogs_ = services.dialogs;
    } else {
        own_dialogs_ = std::make_unique<Qt_dialogs>(this);
        dialogs_ = own_dialogs_.get();
    }
    if (services.editor) {
        editor_ = services.editor;
    } else {
        own_editor_ = std::make_unique<Process_launcher>();
        editor_ = own_editor_.get();
    }
    if (services.ports) {
        port_list_ = services.ports;
    } else {
        own_port_list_ = std::make_unique<Qt_port_list>();
        port_list_ = own_port_list_.get();
    }
    MSerial.set_port_list(port_list_);
    // The control pointers are filled here, so everything below that touches a control must
    // follow; set_focus_order also finds the controls by name.
    build_controls();
    set_focus_order();
    // The pictures that follow the serial line's streams are paced on the window's clock.
    Label1->repaint_in_ticks(services.events);
    List_1->repaint_in_ticks(services.events);
    List_cmd_list->repaint_in_ticks(services.events);
    // record_ must exist before any log() call, since log writes to it; start_record also needs
    // List_1 for its arrival clock.
    start_record(services.record_disk);
    load_resources();
    setWindowIcon(QIcon(QStringLiteral(":/vimbo.png")));
    setWindowTitle(kAppTitle);
    // The size is fixed: width and height both come from the twips constants, so the user cannot
    // resize the window.
    setFixedSize(normal_width(), twips_to_pixels({0, 0, 0, kClientHeightTwips}).height());
    // The window is centred in the primary screen's available area; without a primary screen it
    // keeps its default place.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }

    // The lambda reads receiver_ only when the timer fires, so the timer may be made before the
    // receiver exists.
    Timer1 = services.events.make_timer(
        [this] { handle([this] { receiver_->Timer1_Timer(); }, "Timer1_Timer"); });
    Timer2 = services.events.make_timer(
        [this] { handle([this] { receiver_->Timer2_Timer(); }, "Timer2_Timer"); });
    // Made before the rooms, because Upload_commands and Eeprom_read dereference the transfer view
    // while being constructed.
    transfer_view_ = std::make_unique<Form_transfer_view>(*this);
    receiver_ = std::make_unique<Receiver>(*this);
    port_opening_ = std::make_unique<Port_opening>(*this);
    sending_ = std::make_unique<Sending>(*this);
    examples_ = std::make_unique<Examples>(*this);
    modes_ = std::make_unique<Modes>(*this);
    settings_file_ = std::make_unique<Settings_file>(*this);
    aux_commands_ = std::make_unique<Aux_commands>(*this);
    // Eeprom_read is not given the window, only the link, the view and the backup file name, so
    // its button is connected here.
    eeprom_read_ = std::make_unique<Eeprom_read>(form_transfer_link(*this), *transfer_view_,
                                                 state.Eeprom_file);
    on(Cmd_read_eeprom, &QPushButton::clicked, [this] { eeprom_read_->Cmd_read_eeprom_Click(); });
    upload_commands_ = std::make_unique<Upload_commands>(*this);
    port_choosing_ = std::make_unique<Port_choosing>(*this);
    backup_viewer_ = std::make_unique<Backup_viewer>(*this);
    board_compare_ = std::make_unique<Board_compare>(*this);
    gsm_check_ = std::make_unique<Gsm_check>(*this);
    MSerial.OnComm = [this] { handle([this] { receiver_->MSerial_OnComm(); }, "MSerial_OnComm"); };
    // A run counts as ended only when no partly received line is waiting.
    MSerial.EndOfRun = [this] { return state.Rx_partial.isEmpty(); };
    MSerial.OnPortLost = [this] { handle([this] { port_opening_->port_lost(); }, "port_lost"); };
    MSerial.OnPortBack = [this] { handle([this] { port_opening_->port_back(); }, "port_back"); };
    record_menu_ = std::make_unique<Record_menu>(*this);
    log_keys_ = std::make_unique<Log_keys>(*this);
    on(Cmd_exit, &QPushButton::clicked, [this] { Cmd_exit_Click(); });

    // Form_Load runs last, once every room exists, so read_settings_at_start runs only if a room
    // set it by now.
    Form_Load();
    Cmd_com_usb->setFocus();
}

// Members declared after MSerial, such as record_ and the rooms, are destroyed before it, so its
// callbacks are cleared first; otherwise a late Closed or OnComm would reach objects already gone.
Vimbo_form::~Vimbo_form() {
    MSerial.OnComm = nullptr;
    MSerial.EndOfRun = nullptr;
    MSerial.OnPortLost = nullptr;
    MSerial.OnPortBack = nullptr;
    MSerial.Sent = nullptr;
    MSerial.Closed = nullptr;
}

// From the start on, everything on the line and in the log goes into the session record.
void Vimbo_form::start_record(Record_disk* disk) {
    // No disk given: the record writes real files through a disk the window owns.
    if (!disk) {
        own_record_disk_ = std::make_unique<File_record_disk>();
        disk = own_record_disk_.get();
    }
    // The record lives in the current working folder; whether it writes at all comes from the
    // user's preference.
    record_ = std::make_unique<Session_record>(QDir::currentPath(), wall_ms_, *disk,
                                               user_prefs::record_on());
    // The stop message goes through show_in_log, not log, so the record's own stop is not written
    // into the record.
    record_->on_stopped = [this](const QString& why) { show_in_log(why); };
    List_1->arrival_clock = wall_ms_;
    MSerial.Sent = [this](const QString& text) { record_->sent(text); };
    MSerial.Closed = [this] {
        record_->note(QStringLiteral("Port COM") + QString::number(MSerial.CommPort()) +
                      QStringLiteral(" closed"));
    };
    record_->note(QStringLiteral("Program start: VIMBO ") + QStringLiteral(VIMBO_VERSION));
}

Transfer_view& Vimbo_form::transfer_view() {
    return *transfer_view_;
}

int Vimbo_form::normal_width() const {
    return twips_to_pixels({0, 0, kClientWidthTwips, 0}).width();
}

QWidget* Vimbo_form::control(const char* name) const {
    return findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// Makes one widget per control-table entry, sets its caption, colours, tooltip, twips geometry,
// font and visibility, then fills each named pointer. Each name looked up must exist in the table
// with the kind its pointer is cast to.
void Vimbo_form::build_controls() {
    const QFont courier(QStringLiteral("Courier New"), 8);
    for (const Control_entry& entry : control_table()) {
        QWidget* w = nullptr;
        switch (entry.kind) {
            case Control_kind::button: {
                auto* b = new Vb_button(this);
                b->setText(entry.caption);
                w = b;
                break;
            }
            case Control_kind::text_box: {
                auto* t = new Vb_text_box(this);
                t->setText(entry.caption);
                if (entry.back.isValid()) t->set_back_color(entry.back);
                w = t;
                break;
            }
            case Control_kind::memo: {
                auto* m = new Vb_memo(this);
                if (entry.back.isValid()) m->set_back_color(entry.back);
                w = m;
                break;
            }
            case Control_kind::line_list:
                w = new Line_list(this);
                break;
            case Control_kind::file_list:
                w = new File_list(this);
                break;
            case Control_kind::hint_line: {
                auto* h = new Hint_line(this);
                // A hint line always gets the entry's back colour, without the validity check the
                // text box and memo use.
                h->set_back_color(entry.back);
                w = h;
                break;
            }
        }
        w->setObjectName(QString::fromLatin1(entry.name));
        if (!entry.tooltip.isEmpty()) w->setToolTip(entry.tooltip);
        w->setGeometry(twips_to_pixels(entry.twips));
        if (entry.courier) w->setFont(courier);
        QPalette p = w->palette();
        // A line list takes its background through the palette's Base colour.
        if (entry.kind == Control_kind::line_list && entry.back.isValid()) {
            p.setColor(QPalette::Base, entry.back);
        }
        // Only the colours the entry sets change; the rest of the widget's palette is kept.
        if (entry.fore.isValid()) p.setColor(QPalette::Text, entry.fore);
        w->setPalette(p);
        w->setVisible(entry.visible);
    }
    auto find = [this](const char* name) { return control(name); };
    Cmd_com_usb = static_cast<Vb_button*>(find("Cmd_com_usb"));
    Text_com_number = static_cast<Vb_text_box*>(find("Text_com_number"));
    Text_baud_rate = static_cast<Vb_text_box*>(find("Text_baud_rate"));
    Text_module_Id = static_cast<Vb_text_box*>(find("Text_module_Id"));
    Cmd_save_settings = static_cast<Vb_button*>(find("Cmd_save_settings"));
    Cmd_reserve_1 = static_cast<Vb_button*>(find("Cmd_reserve_1"));
    Cmd_reserve_2 = static_cast<Vb_button*>(find("Cmd_reserve_2"));
    Cmd_read_infos = static_cast<Vb_button*>(find("Cmd_read_infos"));
    Cmd_initialize_vimbo = static_cast<Vb_button*>(find("Cmd_initialize_vimbo"));
    Cmd_exit = static_cast<Vb_button*>(find("Cmd_exit"));
    Cmd_show_cmd_list = static_cast<Vb_button*>(find("Cmd_show_cmd_list"));
    Cmd_start_SMS_mode = static_cast<Vb_button*>(find("Cmd_start_SMS_mode"));
    Cmd_start_AT_mode = static_cast<Vb_button*>(find("Cmd_start_AT_mode"));
    Cmd_send_cmd = static_cast<Vb_button*>(find("Cmd_send_cmd"));
    List_1 = static_cast<Line_list*>(find("List_1"));
    Text_to_copy = static_cast<Vb_memo*>(find("Text_to_copy"));
    File_list_1 = static_cast<File_list*>(find("File_list_1"));
    Text_Cmd = static_cast<Vb_text_box*>(find("Text_Cmd"));
    Label1 = static_cast<Hint_line*>(find("Label1"));
    Cmd_update_vimbo = static_cast<Vb_button*>(find("Cmd_update_vimbo"));
    Cmd_show_upd_file = static_cast<Vb_button*>(find("Cmd_show_upd_file"));
    Cmd_read_eeprom = static_cast<Vb_button*>(find("Cmd_read_eeprom"));
    Cmd_write_eeprom = static_cast<Vb_button*>(find("Cmd_write_eeprom"));
    Cmd_Show_About = static_cast<Vb_button*>(find("Cmd_Show_About"));
    List_cmd_list = static_cast<Line_list*>(find("List_cmd_list"));
    // The copy box and the file list lie over the log.
    Text_to_copy->raise();
    // Raised last, the file list lies above the copy box too where they overlap.
    File_list_1->raise();
}

void Vimbo_form::set_focus_order() {
    const auto& order = focus_order();
    // Chains consecutive names: for order a, b, c, Tab goes a→b then b→c; with fewer than two
    // names nothing is set.
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(control(order[i - 1]), control(order[i]));
    }
}

void Vimbo_form::log(const QString& text) {
    // The line is written to the session record before it is shown, unlike show_in_log.
    record_->told(text);
    show_in_log(text);
}

void Vimbo_form::show_in_log(const QString& line) {
    List_1->add_item(line);
    // Selecting count() − 1, the newest line, keeps the log scrolled to the end.
    List_1->set_selected_index(List_1->count() - 1);
}

void Vimbo_form::handle(const std::function<void()>& body, const char* name) {
    // Once the program is ending, new handlers return at once without running.
    if (pump.ending()) return;
    try {
        body();
    } catch (const Program_ending&) {
        // The program is ending: nothing more of this handler runs.
    } catch (const Runtime_failure&) {
        // A run-time failure of the port or a file ends the handler without a message; done
        // stays done.
    } catch (const std::exception& e) {
        // Anything else is a bug: the handler ends all the same, but says so.
        warn_programming_error(name, e);
    }
}

void Vimbo_form::Form_Load() {
    // The line end is set before the settings are read, so anything that step builds with CrLf
    // already sees CR LF.
    state.CrLf = QStringLiteral("\r\n");
    if (read_settings_at_start) read_settings_at_start();
}

// Exit order: port closed, failures ignored; files closed; exit noted in the record; pump asked to
// end; window hidden; quit called if one was given.
void Vimbo_form::Cmd_exit_Click() {
    try {
        if (MSerial.PortOpen()) MSerial.set_PortOpen(false);
    } catch (const std::exception&) {
        // The files are closed and the program ends all the same.
    }
    files.close_all();
    record_->program_exit();
    // From here pump.ending() is true, so handle() runs no further handlers and closeEvent will
    // not run the exit a second time.
    pump.request_end();
    hide();
    if (quit_) quit_();
}

void Vimbo_form::closeEvent(QCloseEvent* e) {
    // A close from the title bar runs the full exit; a close that follows Cmd_exit_Click is only
    // accepted.
    if (!pump.ending()) Cmd_exit_Click();
    e->accept();
}
