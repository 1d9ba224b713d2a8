#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "cli/cli_options.h"
#include "cli/exit_codes.h"
#include "eeprom/backup_file.h"
#include "upload/update_check.h"
#include "upload/update_vimbo.h"

class Board_link;
class Upload_procedure;
class Cli_view;
class Window_timer;

// One byte where the board and the backup differ.
struct Byte_difference {
    int address = 0;
    int file = 0;
    int board = 0;
};

// What one command did on one board: the JSON object and the result line are made from it.
struct Board_result {
    QString port;
    QString command;
    Exit_code code = Exit_code::success;
    QString file;
    qint64 bytes = 0;
    double seconds = 0;
    QString hardware_id;
    std::vector<Byte_difference> differences;
    int tries = 0;                     // update, write: the transfers started (1 without retries)
    QString backup;                    // update --backup: the backup read before the update
    bool parameters_compared = false;  // and read again after it
    std::vector<Byte_difference> parameters_changed;  // file: before, board: after
    QStringList received;  // send: the lines the board gave back; status: the decoded lines
    QJsonObject gsm;       // status: the decoded facts
    QString message;
};

// Runs one command on one board with the window's own procedures: the board is reset with
// Initialize's bytes (or power-cycled by the user), the procedure runs inside this call and
// waits on the link's pump, and its ending is read back as an exit code.
class Board_command {
  public:
    Board_command(const Cli_options& options, const QString& port, Board_link& board,
                  Cli_view& view);
    ~Board_command();
    Board_command(const Board_command&) = delete;
    Board_command& operator=(const Board_command&) = delete;

    Board_result run();
    // Ctrl+C: the running procedure stops as its busy button stops it.
    void interrupt();
    // status --follow: each signal reading as it comes.
    std::function<void(const QString&)> on_line;
    // What a technician should see at once (each try of --retries).
    std::function<void(const QString&)> on_note;

    static constexpr int kSignOnMs = 10000;
    static constexpr int kPowerCycleMs = 60000;

  private:
    // The running procedure's cancel is emptied when the procedure's scope ends, on every
    // way out, so that a late Ctrl+C never reaches its locals.
    struct Cancel_scope {
        explicit Cancel_scope(std::function<void()>& slot) : slot_(slot) {}
        ~Cancel_scope() { slot_ = nullptr; }
        Cancel_scope(const Cancel_scope&) = delete;
        Cancel_scope& operator=(const Cancel_scope&) = delete;
        std::function<void()>& slot_;
    };

    Exit_code read();
    Exit_code read_into(const QString& name);
    Exit_code write();
    Exit_code write_once();
    Exit_code verify();
    Exit_code compare_board(const Backup_file& backup, std::vector<Byte_difference>& differences);
    Exit_code update();
    Exit_code update_once();
    Exit_code run_upload(Upload_procedure& procedure, bool& abort);
    Exit_code with_retries(const std::function<Exit_code()>& transfer);
    bool worth_another_try(Exit_code code) const;
    bool wait_for_port();
    void compare_parameters(const QString& backup_name);
    void note(const QString& text);
    Exit_code send();
    Exit_code status();
    // Resets the board (or waits for the user to) and arms the sign-on watch: a board that
    // has written nothing the procedure answers within the time is silent, and cancel runs.
    void reset_board(std::function<void()> cancel);
    void watch_dump_log();
    Exit_code refused_file();
    Exit_code board_ending(Exit_code otherwise) const;
    QString last_line() const;

    const Cli_options& options_;
    Board_link& board_;
    Cli_view& view_;
    Board_result result_;
    Backup_file backup_;         // write and verify: the backup as checked before the port opened
    Update_check update_check_;  // update: the file as checked before the port opened
    std::unique_ptr<Window_timer> watch_;
    std::unique_ptr<Window_timer> stop_soon_;  // a cancel asked for from inside a step
    std::function<void()> cancel_;
    bool signed_on_ = false;
    bool silent_ = false;
    bool stopped_answering_ = false;
    bool in_loader_ = false;
    Upload_end last_end_ = Upload_end::none;
    bool interrupted_ = false;
};
