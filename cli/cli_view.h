#pragma once
#include <QStringList>
#include <array>
#include <functional>

#include "transfer/transfer_view.h"

class Session_record;

// What a transfer shows, without a window: the three transfer buttons' captions (still the
// lock the procedures read), the log kept as lines and given to the session record, and the
// progress handed to whoever draws it.
class Cli_view : public Transfer_view {
  public:
    explicit Cli_view(Session_record* record);

    void log(const QString& text) override;
    void select_last_log_line() override {}
    void set_hint(const QString&) override {}
    void set_title(const QString&) override {}
    void set_progress(double share) override;
    QString caption(Transfer_button button) const override;
    void set_caption(Transfer_button button, const QString& caption) override;
    void set_color(Transfer_button, const QColor&) override {}
    void set_command_line_color(const QColor&) override {}
    void transfer_started(const QString& what, const QString& file) override;
    void transfer_ended() override;
    void told(const QString& line) override;

    const QStringList& lines() const { return lines_; }
    // Whether a line was logged since the mark (the size of lines() then).
    bool logged_since(int mark, const QString& line) const;

    // Called with each new share (0..1) of a transfer; a negative share ends it.
    std::function<void(double)> on_progress;
    // Called with each log line as it is logged.
    std::function<void(const QString&)> on_log;

  private:
    Session_record* record_;
    std::array<QString, 3> captions_;
    QStringList lines_;
};
