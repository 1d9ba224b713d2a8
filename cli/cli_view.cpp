/*
 * Keeps what a transfer would show in a window: captions for three transfer buttons, seeded with
 * their idle captions, and every logged or told line. Each line is also passed to the session
 * record when there is one. log also calls on_log, while told only stores and records its line.
 * logged_since searches the stored lines from a mark for an exact match.
 */
#include "cli/cli_view.h"

#include "record/session_record.h"
#include "transfer/transfer_buttons.h"

Cli_view::Cli_view(Session_record* record) : record_(record) {
    for (Transfer_button b :
         {Transfer_button::read_eeprom, Transfer_button::write_eeprom, Transfer_button::update}) {
        captions_[std::size_t(b)] = transfer_buttons::idle_caption(b);
    }
}

void Cli_view::log(const QString& text) {
    lines_.append(text);
    if (record_) record_->told(text);
    if (on_log) on_log(text);
}

// The mark is an index into lines_, and a mark at or past the end finds nothing.
bool Cli_view::logged_since(int mark, const QString& line) const {
    for (int i = mark; i < lines_.size(); ++i) {
        if (lines_[i] == line) return true;
    }
    return false;
}

void Cli_view::set_progress(double share) {
    if (on_progress) on_progress(share);
}

// The button's enum value indexes the three-entry array seeded by the constructor.
QString Cli_view::caption(Transfer_button button) const {
    return captions_[std::size_t(button)];
}

void Cli_view::set_caption(Transfer_button button, const QString& caption) {
    captions_[std::size_t(button)] = caption;
}

void Cli_view::transfer_started(const QString& what, const QString& file) {
    if (record_) record_->transfer_started(what, file);
}

void Cli_view::transfer_ended() {
    if (record_) record_->transfer_ended();
}

void Cli_view::told(const QString& line) {
    lines_.append(line);
    if (record_) record_->told(line);
}
