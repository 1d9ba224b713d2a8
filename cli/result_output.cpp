/*
 * Converts one board's result to and from the JSON object that a board's process hands back on an
 * "R" line, gathers every result into one indented JSON array, and forms the text result line, the
 * failure summary and the overall exit code. result_json and result_from_json are paired. Keys
 * that result_json writes only for some commands or cases read back as empty, zero or false when
 * they are absent. result_word gives the status word used in both the JSON and the text lines, and
 * progress_bar draws the terminal bar that the progress lines show.
 */
#include "cli/result_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>

#include "cli/cli_options.h"

// Each Exit_code has its own fixed word. A value that matches no enumerator, such as an exit_code
// number read from JSON, falls out of the switch to "unknown".
QString result_word(Exit_code code) {
    switch (code) {
        case Exit_code::success:
            return QStringLiteral("ok");
        case Exit_code::differences:
            return QStringLiteral("differences");
        case Exit_code::usage:
            return QStringLiteral("usage-error");
        case Exit_code::port_not_opened:
            return QStringLiteral("port-not-opened");
        case Exit_code::board_silent:
            return QStringLiteral("board-silent");
        case Exit_code::board_refused:
            return QStringLiteral("board-refused");
        case Exit_code::file_refused:
            return QStringLiteral("file-refused");
        case Exit_code::output_failed:
            return QStringLiteral("output-failed");
        case Exit_code::board_in_loader:
            return QStringLiteral("board-in-loader");
        case Exit_code::gsm_not_ready:
            return QStringLiteral("gsm-not-ready");
        case Exit_code::interrupted:
            return QStringLiteral("interrupted");
    }
    return QStringLiteral("unknown");
}

namespace {
QJsonArray differences_json(const std::vector<Byte_difference>& differences) {
    QJsonArray all;
    for (const Byte_difference& d : differences) {
        all.append(QJsonObject{{"address", d.address}, {"file", d.file}, {"board", d.board}});
    }
    return all;
}

// A value that is not an array gives an empty vector. A missing key in an element reads as 0.
std::vector<Byte_difference> differences_from_json(const QJsonValue& value) {
    std::vector<Byte_difference> all;
    for (const QJsonValue& v : value.toArray()) {
        const QJsonObject d = v.toObject();
        all.push_back(
            {d.value("address").toInt(), d.value("file").toInt(), d.value("board").toInt()});
    }
    return all;
}
}  // namespace

// Seconds are rounded to milliseconds: 31.2346 gives qRound(31234.6) = 31235, then 31.235. An
// empty hardware id is written as JSON null, which result_from_json reads back as an empty string.
// "differences" is written only for verify and write, "tries" only for update and write after at
// least one try, and "parameters_changed" only when a backup is named and the parameters were
// compared.
QJsonObject result_json(const Board_result& r) {
    QJsonObject o{{"port", r.port},
                  {"command", r.command},
                  {"result", result_word(r.code)},
                  {"exit_code", int(r.code)},
                  {"file", r.file},
                  {"bytes", r.bytes},
                  {"seconds", qRound(r.seconds * 1000) / 1000.0},
                  {"hardware_id", r.hardware_id.isEmpty() ? QJsonValue() : r.hardware_id},
                  {"message", r.message}};
    if (r.command == "verify" || r.command == "write") {
        o.insert("differences", differences_json(r.differences));
    }
    if ((r.command == "update" || r.command == "write") && r.tries > 0) {
        o.insert("tries", r.tries);
    }
    if (!r.backup.isEmpty()) {
        o.insert("backup", r.backup);
        if (r.parameters_compared)
            o.insert("parameters_changed", differences_json(r.parameters_changed));
    }
    if (r.command == "send" || r.command == "status") {
        o.insert("received", QJsonArray::fromStringList(r.received));
    }
    if (!r.gsm.isEmpty()) o.insert("gsm", r.gsm);
    return o;
}

Board_result result_from_json(const QJsonObject& o) {
    Board_result r;
    r.port = o.value("port").toString();
    r.command = o.value("command").toString();
    // A missing or non-numeric exit_code reads as board_silent, so an object without a code counts
    // as a failure, never as success.
    r.code = Exit_code(o.value("exit_code").toInt(int(Exit_code::board_silent)));
    r.file = o.value("file").toString();
    r.bytes = o.value("bytes").toInteger();
    r.seconds = o.value("seconds").toDouble();
    r.hardware_id = o.value("hardware_id").toString();
    r.differences = differences_from_json(o.value("differences"));
    r.tries = o.value("tries").toInt();
    r.backup = o.value("backup").toString();
    // The flag is recovered from the key's presence, since result_json writes that key exactly
    // when the flag was set and a backup was named.
    r.parameters_compared = o.contains("parameters_changed");
    r.parameters_changed = differences_from_json(o.value("parameters_changed"));
    for (const QJsonValue& v : o.value("received").toArray()) r.received.append(v.toString());
    r.message = o.value("message").toString();
    return r;
}

QByteArray results_document(const std::vector<Board_result>& results) {
    QJsonArray all;
    for (const Board_result& r : results) all.append(result_json(r));
    return QJsonDocument(all).toJson(QJsonDocument::Indented);
}

// The seconds figure is always present, with one decimal. Zero bytes and an empty hardware id are
// left out, so such a result ends in "(31.2 s)".
QString result_line(const Board_result& r) {
    QString line = port_base_name(r.port) + QStringLiteral(": ") + result_word(r.code);
    if (!r.message.isEmpty()) line += QStringLiteral(": ") + r.message;
    QStringList figures;
    if (r.bytes > 0) figures << QString::number(r.bytes) + QStringLiteral(" bytes");
    if (!r.hardware_id.isEmpty()) figures << QStringLiteral("hardware id ") + r.hardware_id;
    figures << QString::number(r.seconds, 'f', 1) + QStringLiteral(" s");
    return line + QStringLiteral(" (") + figures.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// An empty vector gives success. Otherwise the first non-success code in vector order wins.
Exit_code overall_code(const std::vector<Board_result>& results) {
    const auto failed = std::find_if(results.begin(), results.end(), [](const Board_result& r) {
        return r.code != Exit_code::success;
    });
    return failed == results.end() ? Exit_code::success : failed->code;
}

// With three results of which two failed, this gives "2 of 3 boards failed: " followed by the two
// failed names and their words. It is empty when none failed, and also for an empty vector.
QString failure_summary(const std::vector<Board_result>& results) {
    QStringList failed;
    for (const Board_result& r : results) {
        if (r.code != Exit_code::success) {
            failed << port_base_name(r.port) + QStringLiteral(" (") + result_word(r.code) +
                          QStringLiteral(")");
        }
    }
    if (failed.isEmpty()) return {};
    return QStringLiteral("%1 of %2 boards failed: ").arg(failed.size()).arg(results.size()) +
           failed.join(QStringLiteral(", "));
}

// The share is clamped to 0..1, and the fill is truncated. A share of 0.5 at width 30 gives 15 "#"
// and 15 blanks, then " 50%". The percent is right-justified to three characters, so the bar's
// text keeps one length from 0% to 100%.
QString progress_bar(double share, int width) {
    const double s = share < 0 ? 0 : share > 1 ? 1 : share;
    const int filled = int(s * width);
    return QStringLiteral("[") + QString(filled, QLatin1Char('#')) +
           QString(width - filled, QLatin1Char(' ')) + QStringLiteral("] ") +
           QString::number(int(s * 100)).rightJustified(3) + QStringLiteral("%");
}
