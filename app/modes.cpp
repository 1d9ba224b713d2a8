/*
 * Handles the form's mode buttons: AT mode, PC mode sent like SMS, and board initialisation. Each
 * writes its commands to the serial port only when the port is open, then sets the command line's
 * text and colour, and the title. The commands come from at_mode_command, pc_mode_command and
 * initialize_writes. The PC mode and initialisation handlers run their steps inside a try, and
 * turn a Runtime_failure into a title or a log message.
 */
#include "app/modes.h"

#include "app/examples.h"
#include "app/sending.h"
#include "app/vimbo_form.h"
#include "base/colors.h"
#include "console/mode_commands.h"
#include "serial/board_dialogue.h"
#include "serial/failures.h"

namespace {
// A one-character string made from the board constant.
const QString kUndecodedAnswers = QString(QLatin1Char(board::kUndecodedAtAnswers));
// The access code of the board, a blank and the status command.
const QString kPcModePreset = QStringLiteral("6157 s");
}  // namespace

Modes::Modes(Vimbo_form& form) : f_(form) {
    // The form's on connects each button signal to its handler.
    f_.on(f_.Cmd_start_AT_mode, &QPushButton::clicked, [this] { Cmd_start_AT_mode_Click(); });
    f_.on(f_.Cmd_start_AT_mode, &Vb_button::mouse_down,
          [this](Qt::MouseButton b) { Cmd_start_AT_mode_MouseDown(b); });
    f_.on(f_.Cmd_start_SMS_mode, &QPushButton::clicked, [this] { Cmd_start_SMS_mode_Click(); });
    f_.on(f_.Cmd_initialize_vimbo, &QPushButton::clicked, [this] { Cmd_initialize_vimbo_Click(); });
}

void Modes::show_at_mode() {
    f_.Text_Cmd->set_back_color(colors::kRed);
    f_.Text_Cmd->setText(QStringLiteral("AT"));
}

void Modes::Cmd_start_AT_mode_Click() {
    Examples& examples = f_.examples();
    if (examples.list_shown()) examples.close_list();
    // An "ic" engine takes "}" alone and keeps the command line as it is.
    const bool keep_command_line = f_.MSerial.PortOpen() && is_ic_case(f_.Text_module_Id->text());
    if (f_.MSerial.PortOpen()) {
        f_.MSerial.Output(at_mode_command(keep_command_line));
    }
    if (!keep_command_line) show_at_mode();
    examples.Cmd_show_cmd_list_Click();
    f_.set_title(QStringLiteral(" AT+ commands to controller GSM radio module!"));
}

void Modes::Cmd_start_AT_mode_MouseDown(Qt::MouseButton button) {
    // Acts only on the right button, and only for an "ic" module id.
    if (button != Qt::RightButton || !is_ic_case(f_.Text_module_Id->text())) return;
    if (f_.MSerial.PortOpen()) f_.MSerial.Output(kUndecodedAnswers);
    f_.set_title(QStringLiteral(" Print ATC response on screen no decode!"));
}

void Modes::Cmd_start_SMS_mode_Click() {
    try {
        sms_mode_steps();
    } catch (const Runtime_failure&) {
        f_.set_title(QStringLiteral(" *********** error ********** "));
    }
}

void Modes::sms_mode_steps() {
    Examples& examples = f_.examples();
    if (examples.list_shown()) examples.close_list();
    if (f_.MSerial.PortOpen()) f_.MSerial.Output(pc_mode_command());
    f_.Text_Cmd->set_back_color(colors::kBlue);
    f_.Text_Cmd->setText(kPcModePreset);
    examples.Cmd_show_cmd_list_Click();
    f_.set_title(QStringLiteral(" Send PC ComManDs to the controller just like SMS...."));
}

void Modes::Cmd_initialize_vimbo_Click() {
    // Without a port nothing is written; the port button is marked red instead.
    if (!f_.MSerial.PortOpen()) {
        f_.log(QStringLiteral("No Comm Port selected! "));
        f_.Cmd_com_usb->set_back_color(colors::kRed);
        return;
    }
    try {
        initialize_steps();
    } catch (const Runtime_failure&) {
        // A failure during the writes skips show_at_mode, which runs only after all of them.
        f_.log(QStringLiteral("Error TX to Comm Port!"));
    }
}

void Modes::initialize_steps() {
    // Three writes reset the board, which then greets and signs on.
    for (const QString& byte : initialize_writes()) f_.MSerial.Output(byte);
    // No "}" is written: the board starts in AT mode after its reset.
    show_at_mode();
}
