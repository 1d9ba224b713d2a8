#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "bench/sim_window.h"
#include "upload/update_check.h"

namespace {
// A firmware update of about 2 MB as a large controller's toolchain writes it: 32-byte data
// records, an extended linear address record every 64 KiB, the end record.
QByteArray update_of_2_mb() {
    constexpr int kRecordBytes = 32;
    QByteArray file;
    for (int at = 0; file.size() < 2 * 1024 * 1024; at += kRecordBytes) {
        if (at % 0x10000 == 0) {
            const int high = at >> 16;
            const int sum = 2 + 4 + (high >> 8) + (high & 0xFF);
            file +=
                "#02000004" + QByteArray::number(high, 16).rightJustified(4, '0').toUpper() +
                QByteArray::number((256 - sum % 256) % 256, 16).rightJustified(2, '0').toUpper() +
                "\r\n";
        }
        const int address = at & 0xFFFF;
        int sum = kRecordBytes + (address >> 8) + (address & 0xFF);
        QByteArray data;
        for (int b = 0; b < kRecordBytes; ++b) {
            const int value = (at * 7 + b * 13) & 0xFF;
            data.append(char(value));
            sum += value;
        }
        file += "#20" + QByteArray::number(address, 16).rightJustified(4, '0').toUpper() + "00" +
                data.toHex().toUpper() +
                QByteArray::number((256 - sum % 256) % 256, 16).rightJustified(2, '0').toUpper() +
                "\r\n";
    }
    return file + "#00000001FF\r\n";
}
}  // namespace

// The check an update makes before its start byte: a 2 MB update file read from disk and
// checked record by record, as the transfer reads it. Goal: under 50 ms.
static void BM_update_check_2mb(benchmark::State& state) {
    QTemporaryDir dir;
    const QString name = dir.filePath("8800.upd");
    const QByteArray content = update_of_2_mb();
    if (!write_bytes(name, content)) {
        state.SkipWithError("cannot write the update file");
        return;
    }
    for (auto _ : state) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the update file");
            break;
        }
        const Update_check check = check_update(file.read(kMaxUpdateFileBytes + 1));
        if (!check.records || !check.sound()) {
            state.SkipWithError("the update file is not sound");
            break;
        }
        benchmark::DoNotOptimize(check.to_send.data());
    }
    state.counters["file_MB"] = double(content.size()) / (1024 * 1024);
}
BENCHMARK(BM_update_check_2mb)->Unit(benchmark::kMillisecond);
