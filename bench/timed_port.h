#pragma once
#include <QByteArray>
#include <algorithm>
#include <numeric>
#include <vector>

#include "bench/bench_support.h"
#include "bench/line_split.h"
#include "serial/qt_port_backend.h"

// What the update benchmarks of the window and of vimbo-cli share: the update file, the real
// port noting each line out and each reply in, and the gaps between them.
inline constexpr int kLines = 1000;
inline constexpr double kFloorSeconds = (35.0 + kLines * 36.0) / 1000.0;  // the pauses alone

inline QByteArray hex2(int value) {
    return QByteArray::number(value & 0xFF, 16).rightJustified(2, '0').toUpper();
}

// kLines - 1 data records of 16 bytes, then the end record.
inline QByteArray update_file() {
    QByteArray file;
    for (int i = 0; i < kLines - 1; ++i) {
        const int address = (i * 16) & 0xFFFF;
        int sum = 16 + (address >> 8) + (address & 0xFF);
        QByteArray record = "#10" + hex2(address >> 8) + hex2(address) + "00";
        for (int b = 0; b < 16; ++b) {
            const int value = (i * 7 + b * 13) & 0xFF;
            record += hex2(value);
            sum += value;
        }
        file += record + hex2((256 - sum % 256) % 256) + "\r\n";
    }
    return file + "#00000001FF\r\n";
}

// The real port, noting when each line went out and when each reply came in.
class Timed_port : public Qt_port_backend {
  public:
    explicit Timed_port(Line_split& split) : split_(split) {}
    bool write(const QByteArray& bytes) override {
        if (bytes == QByteArray(1, char(0xB2))) start_byte_at = wall_seconds();
        if (bytes.endsWith('\r')) {
            line_sent_at.push_back(wall_seconds());
            split_.note(Line_split::output);
        }
        return Qt_port_backend::write(bytes);
    }
    QByteArray read_all() override {
        QByteArray bytes = Qt_port_backend::read_all();
        if (bytes.contains('\r')) {
            reply_at.push_back(wall_seconds());
            split_.note(Line_split::read);
        }
        return bytes;
    }
    std::vector<double> line_sent_at, reply_at;
    double start_byte_at = 0;

  private:
    Line_split& split_;
};

// The gaps from each earlier event to the later event that follows it, in ms.
inline std::vector<double> gaps_ms(const std::vector<double>& earlier,
                                   const std::vector<double>& later) {
    std::vector<double> gaps;
    std::size_t j = 0;
    for (double t : later) {
        while (j + 1 < earlier.size() && earlier[j + 1] < t) ++j;
        if (j < earlier.size() && earlier[j] < t) gaps.push_back(1e3 * (t - earlier[j]));
    }
    return gaps;
}
