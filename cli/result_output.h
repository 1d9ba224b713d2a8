#pragma once
#include <QJsonObject>
#include <QString>
#include <vector>

#include "cli/board_command.h"

// The JSON object of one board's result (the schema the README gives), and back.
QJsonObject result_json(const Board_result& result);
Board_result result_from_json(const QJsonObject& object);

// The JSON document of every board's result, in port order.
QByteArray results_document(const std::vector<Board_result>& results);

// The one result line of a board: "ttyUSB0: ok: Done and saved to; 2418.eep (4096 bytes, 31.2 s)".
QString result_line(const Board_result& result);

// Several boards: the exit code of the first that failed, in port order.
Exit_code overall_code(const std::vector<Board_result>& results);
// "2 of 3 boards failed: ttyUSB1 (board-silent), ttyUSB2 (differences)"; empty when none did.
QString failure_summary(const std::vector<Board_result>& results);

// A progress bar for a terminal: "[#########           ] 45%".
QString progress_bar(double share, int width = 30);
