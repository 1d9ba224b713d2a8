/*
 * Drives one Board through the Board_io interface with a clock the test moves by hand, and checks
 * the bytes it sends and the events it reports. BoardTest owns the Fault_table, a Recording_io and
 * the Board. send() hands bytes to receive() and then to advance() at the same instant, while
 * wait() only moves the clock, so anything the board holds back shows up in io_ once enough time
 * has passed. Tests arm faults on faults_ before the reset that starts the run under test.
 * LoaderTest, ConfiguredBoardTest, GsmBoardTest and SlowEngineTest reuse the fixture, either with
 * a loader helper or with their own Board_config.
 */
#include "board.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dump_line.h"

namespace sim {
namespace {

// The three-byte reset sequence. The explicit length keeps the leading NUL, where a plain string
// literal would end.
const std::string kReset("\x00\x18\x21", 3);
// The greeting text, then the sign-on line: '#', the sign-on byte and CR. ConfiguredBoardTest's
// 0xD0 variant shows that the middle byte is the configured sign_on_byte.
const std::string kSignOn = "SMS CONTROLLER SIM V1.0 READY\r\n#\xBE\r";

// A Board_io that records instead of acting. Transmitted bytes are appended to sent, events and
// upload lines are kept in arrival order, and unplug requests are only counted.
struct Recording_io : Board_io {
    void transmit(std::string_view bytes) override { sent += bytes; }
    void event(std::string_view text) override { events.emplace_back(text); }
    void upload_line(std::string_view line) override { uploaded.emplace_back(line); }
    void request_unplug() override { ++unplugs; }

    // What was sent since the last call.
    std::string take() { return std::exchange(sent, {}); }
    // Matches a whole event string exactly. Events are never cleared, so an event stays seen for
    // the rest of the test.
    bool saw(std::string_view event_text) const {
        return std::find(events.begin(), events.end(), event_text) != events.end();
    }

    std::string sent;
    std::vector<std::string> events;
    std::vector<std::string> uploaded;
    int unplugs = 0;
};

// 00 01 02 ... FF repeated: dump line K starts with byte 16*(K-1) & 0xFF.
std::vector<std::uint8_t> counting_image() {
    // 1024 bytes make the 64 dump lines of 16 that DumpEndsAfterTheLastLine relies on. The cast
    // keeps only the low byte of i, so the count wraps every 256.
    std::vector<std::uint8_t> image(1024);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
    return image;
}

class BoardTest : public ::testing::Test {
  protected:
    // Derived fixtures pass their own config. faults_ and io_ are declared before board_, so they
    // are constructed before it and destroyed after it.
    explicit BoardTest(Board_config config = {counting_image()})
        : board_(std::move(config), faults_, io_) {}

    // Receive and advance happen at the same instant, so anything the board may send without
    // waiting has gone out by the time send() returns.
    void send(std::string_view bytes) {
        board_.receive(bytes, now_);
        board_.advance(now_);
    }
    // Only the clock moves here. Replies, dump lines or cancels that fall due within ms are sent
    // by this advance().
    void wait(Millis ms) {
        now_ += ms;
        board_.advance(now_);
    }
    // An ASSERT in a void helper only returns from the helper, so the calling test goes on after a
    // failed sign-on.
    void reset_board() {
        send(kReset);
        ASSERT_EQ(io_.take(), kSignOn);
    }
    // A console line; what was sent back by now.
    std::string ask(std::string_view line) {
        // The CR ends the console line. Replies held back by engine_delay or reply_delay are not
        // in the returned string.
        send(std::string(line) + "\r");
        return io_.take();
    }

    Fault_table faults_;
    Recording_io io_;
    Board board_;
    // Starts one hour past the clock's epoch and only ever moves forward through wait().
    Time_point now_ = Time_point{} + std::chrono::hours(1);
};

// Nothing is sent until the third byte completes the sequence. The board then signs on and stays
// in boot mode.
TEST_F(BoardTest, ResetBytesMayArriveInSeparateWrites) {
    send(std::string(1, '\0'));
    send("\x18");
    EXPECT_EQ(io_.take(), "");
    send("\x21");
    EXPECT_EQ(io_.take(), kSignOn);
    EXPECT_TRUE(io_.saw("signon"));
    EXPECT_EQ(board_.mode(), Board_mode::boot);
}

// The pending text AT+CS is dropped without a reply.
TEST_F(BoardTest, ResetWorksInTheMiddleOfAConsoleLine) {
    send("AT+CS");
    send(kReset);
    EXPECT_EQ(io_.take(), kSignOn);
}

// The window is half-open: at kBootWindow minus 1 ms the board is still in boot, and at exactly
// kBootWindow it is at the console.
TEST_F(BoardTest, BootWindowClosesAfterTenSeconds) {
    reset_board();
    wait(kBootWindow - Millis{1});
    EXPECT_EQ(board_.mode(), Board_mode::boot);
    wait(Millis{1});
    EXPECT_EQ(board_.mode(), Board_mode::console);
    // At the console the dump start byte and the request are just unterminated text, so nothing
    // comes back.
    send("\xB3#");
    EXPECT_EQ(io_.take(), "");  // too late for a dump
}

// The first byte that is not a boot command is not swallowed. The 'A' begins the console line, so
// AT with CR gets its OK.
TEST_F(BoardTest, AnyOtherByteInBootGoesToTheConsole) {
    reset_board();
    send("AT\r");
    EXPECT_EQ(board_.mode(), Board_mode::console);
    EXPECT_EQ(io_.take(), "OK\r\n");
}

// The start byte alone sends nothing, and each '#' gets exactly one 16-byte line. Every
// counting-image line ends in 78, the low byte of its data sum: 0x00 through 0x0F sum to 120 =
// 0x78, and 0x10 through 0x1F sum to 376 = 0x178.
TEST_F(BoardTest, DumpAnswersEachRequestWithTheNextLine) {
    reset_board();
    send("\xB3");
    EXPECT_TRUE(io_.saw("eeprom-start"));
    EXPECT_EQ(io_.take(), "");
    send("#");
    EXPECT_EQ(io_.take(), "#000102030405060708090A0B0C0D0E0F78\r");
    send("#");
    EXPECT_EQ(io_.take(), "#101112131415161718191A1B1C1D1E1F78\r");
    EXPECT_TRUE(io_.saw("eeprom-line 2"));
    EXPECT_EQ(board_.eeprom_lines(), 2);
}

// 1024 bytes give 64 lines. The last line starts at 0xF0 because 16*63 = 1008 wraps to 0xF0. After
// it the board is back at the console, where a further '#' gets no answer.
TEST_F(BoardTest, DumpEndsAfterTheLastLine) {
    reset_board();
    send("\xB3");
    std::string all;
    for (int i = 0; i < 64; ++i) {
        send("#");
        all += io_.take();
    }
    EXPECT_EQ(std::count(all.begin(), all.end(), '\r'), 64);
    EXPECT_TRUE(all.ends_with("#F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF78\r"));
    EXPECT_TRUE(io_.saw("eeprom-done"));
    EXPECT_EQ(board_.mode(), Board_mode::console);
    send("#");
    EXPECT_EQ(io_.take(), "");
}

// An 0x18 that does not follow a NUL cancels the dump at once and returns the board to the
// console, where later '#' bytes are plain text.
TEST_F(BoardTest, CancelStopsTheDump) {
    reset_board();
    send("\xB3#");
    io_.take();
    send("\x18");
    EXPECT_TRUE(io_.saw("eeprom-cancel"));
    EXPECT_EQ(board_.mode(), Board_mode::console);
    send("#");
    EXPECT_EQ(io_.take(), "");
}

// Here the 0x18 follows a NUL, so it is read as the second byte of a reset. The 0x21 completes the
// reset, and the dump ends with a sign-on, not a cancel event.
TEST_F(BoardTest, ResetDuringTheDumpIsNotACancel) {
    reset_board();
    send("\xB3#");
    io_.take();
    send(std::string(1, '\0'));
    send("\x18");
    send("\x21");
    EXPECT_EQ(io_.take(), kSignOn);
    EXPECT_FALSE(io_.saw("eeprom-cancel"));
    EXPECT_EQ(board_.mode(), Board_mode::boot);
}

// After a NUL and an 0x18 the board cannot yet tell a reset from a NUL followed by a cancel. With
// no third byte, it settles on cancel once kCancelGrace has passed.
TEST_F(BoardTest, CancelAfterNulStillCancelsWhenNoResetFollows) {
    reset_board();
    send("\xB3");
    send(std::string("\x00\x18", 2));
    EXPECT_FALSE(io_.saw("eeprom-cancel"));
    wait(kCancelGrace);
    EXPECT_TRUE(io_.saw("eeprom-cancel"));
    EXPECT_EQ(board_.mode(), Board_mode::console);
}

// Any byte other than 0x21 after the NUL and the 0x18 settles the case as a cancel at once, and
// that byte goes on to the console.
TEST_F(BoardTest, CancelAfterNulIsSettledByTheNextByte) {
    reset_board();
    send("\xB3");
    send(std::string("\x00\x18#", 3));
    EXPECT_TRUE(io_.saw("eeprom-cancel"));
    EXPECT_EQ(io_.take(), "");  // the "#" went to the console
}

TEST_F(BoardTest, DumpLineFaultsSpoilOnlyTheirLine) {
    ASSERT_EQ(faults_.arm("eeprom-checksum", "1"), "");
    ASSERT_EQ(faults_.arm("eeprom-lowercase", "2"), "");
    ASSERT_EQ(faults_.arm("eeprom-nonhex", "3"), "");
    ASSERT_EQ(faults_.arm("eeprom-short", "4"), "");
    reset_board();
    send("\xB3");
    send("#");
    EXPECT_EQ(io_.take(), "#000102030405060708090A0B0C0D0E0F79\r");
    send("#");
    EXPECT_EQ(io_.take(), "#101112131415161718191a1b1c1d1e1f78\r");
    send("#");
    EXPECT_EQ(io_.take(), "#2021:2232425262728292A2B2C2D2E2F78\r");
    send("#");
    EXPECT_EQ(io_.take(), "#3031323334353637383\r");
    send("#");
    EXPECT_EQ(io_.take(), "#404142434445464748494A4B4C4D4E4F78\r");
}

TEST_F(BoardTest, DelayedDumpLineKeepsItsPlaceInTheQueue) {
    ASSERT_EQ(faults_.arm("eeprom-delay", "1 500"), "");
    reset_board();
    send("\xB3#");
    EXPECT_EQ(io_.take(), "");
    send("#");  // asked for early: still must come second
    wait(Millis{499});
    EXPECT_EQ(io_.take(), "");
    wait(Millis{1});
    EXPECT_EQ(io_.take(),
              "#000102030405060708090A0B0C0D0E0F78\r#101112131415161718191A1B1C1D1E1F78\r");
}

TEST_F(BoardTest, SilentDumpAnswersNothingFromLineKOn) {
    ASSERT_EQ(faults_.arm("eeprom-silent", "2"), "");
    reset_board();
    send("\xB3###");
    EXPECT_EQ(io_.take(), "#000102030405060708090A0B0C0D0E0F78\r");
    EXPECT_EQ(board_.mode(), Board_mode::eeprom);
    // Each request is told as it arrives, also those left unanswered.
    const std::vector<std::string> told(io_.events.begin() + 1, io_.events.end());
    EXPECT_EQ(told, (std::vector<std::string>{"eeprom-start", "eeprom-request 1", "eeprom-line 1",
                                              "eeprom-request 2", "eeprom-request 3"}));
}

TEST_F(BoardTest, UnplugFaultComesRightAfterItsLine) {
    ASSERT_EQ(faults_.arm("eeprom-unplug", "2"), "");
    reset_board();
    send("\xB3#");
    EXPECT_EQ(io_.unplugs, 0);
    send("###");  // the rest of this chunk is never received
    EXPECT_EQ(io_.take(),
              "#000102030405060708090A0B0C0D0E0F78\r#101112131415161718191A1B1C1D1E1F78\r");
    EXPECT_EQ(io_.unplugs, 1);
    EXPECT_EQ(board_.mode(), Board_mode::unplugged);
}

// Adds start_loader(), which resets, sends the loader start byte and checks the opening replies:
// the hardware-id line '#2418' from the default config, then the ready reply '#$'.
class LoaderTest : public BoardTest {
  protected:
    void start_loader() {
        reset_board();
        send("\xB2");
        ASSERT_EQ(io_.take(), "#2418\r#$\r");
        ASSERT_TRUE(io_.saw("loader-start"));
    }
};

// Each line that is not the end record gets '#$', including a comment line and an empty line. The
// end record gets '#@' and returns the board to the console. uploaded keeps every line without its
// CR, and loader-line counts all four lines.
TEST_F(LoaderTest, AcceptsRecordsAndFinishesOnTheEndRecord) {
    start_loader();
    // Checksum: 0x10+0x00+0x20+0x00 plus the data sum 120 gives 168, and 256-168 = 88 = 0x58.
    send("#10002000000102030405060708090A0B0C0D0E0F58\r");
    EXPECT_EQ(io_.take(), "#$\r");
    send("; a comment\r\r");
    EXPECT_EQ(io_.take(), "#$\r#$\r");
    // Count 00, address 0000 and type 01 sum to 1, so the checksum is 0xFF.
    send("#00000001FF\r");
    EXPECT_EQ(io_.take(), "#@\r");
    EXPECT_TRUE(io_.saw("loader-done"));
    EXPECT_TRUE(io_.saw("loader-line 4"));
    EXPECT_EQ(board_.mode(), Board_mode::console);
    EXPECT_EQ(io_.uploaded, (std::vector<std::string>{"#10002000000102030405060708090A0B0C0D0E0F58",
                                                      "; a comment", "", "#00000001FF"}));
}

// An update that writes firmware and is cut off leaves only the loader: from the next reset
// on it signs on with 0xD0, with no console and no dump, until a complete update.
TEST_F(LoaderTest, AnUpdateCutOffLeavesOnlyTheLoaderUntilACompleteOne) {
    // After a complete firmware update, this fault leaves 0x5A at EEPROM address 0x10.
    ASSERT_EQ(faults_.arm("update-sets", "0010 5A"), "");
    // Checksum: 02+00+00+04+00+01 = 7, and 256-7 = 0xF9.
    const std::string linear = "#020000040001F9\r";  // firmware at 0x10000, beyond the EEPROM
    start_loader();
    send(linear);
    EXPECT_EQ(io_.take(), "#$\r");
    EXPECT_TRUE(io_.saw("firmware-incomplete"));
    send("#00000001FE\r");  // damaged on the way
    EXPECT_EQ(io_.take(), "#!\r");
    EXPECT_TRUE(board_.firmware_incomplete());
    EXPECT_NE(ask("AT"), "");  // the running firmware answers until the reset

    // The cut-off state survives resets. Each reset answers only '#', 0xD0 and CR with no
    // greeting, and even after the boot window neither the console nor a dump answers.
    for (int i = 0; i < 2; ++i) {
        send(kReset);
        EXPECT_EQ(io_.take(), "#\xD0\r");
        wait(kBootWindow + Millis{1000});
        EXPECT_EQ(ask("AT"), "");
        send("\xB3#");
        EXPECT_EQ(io_.take(), "");
        EXPECT_FALSE(io_.saw("eeprom-start"));
    }
    // Power cycled: still the loader only, silent until a reset.
    board_.power_off();
    board_.power_on(now_);
    EXPECT_EQ(ask("AT"), "");

    // A complete update brings the firmware back, and moves the parameter it was told to.
    send(kReset);
    EXPECT_EQ(io_.take(), "#\xD0\r");
    send("\xB2");
    EXPECT_EQ(io_.take(), "#2418\r#$\r");
    send(linear);
    // Data record checksum: 0x10 plus the data sum 120 is 136, and 256-136 = 0x78.
    send("#10000000000102030405060708090A0B0C0D0E0F78\r#00000001FF\r");
    EXPECT_EQ(io_.take(), "#$\r#$\r#@\r");
    EXPECT_TRUE(io_.saw("firmware-complete"));
    EXPECT_FALSE(board_.firmware_incomplete());
    EXPECT_EQ(board_.eeprom()[0x10], 0x5A);
    // 0x11 keeps its counting value, so the update changed only the armed address.
    EXPECT_EQ(board_.eeprom()[0x11], 0x11);
    reset_board();

    // A parameter write through the loader is no firmware: cut off, it changes nothing.
    send("\xB2");
    io_.take();
    // The same data record as above, but with no linear record in front of it.
    send("#10000000000102030405060708090A0B0C0D0E0F78\r#00000001FE\r");
    EXPECT_EQ(io_.take(), "#$\r#!\r");
    EXPECT_FALSE(board_.firmware_incomplete());
    reset_board();
}

// The LF after the CR is dropped, and the two writes join into one recorded line.
TEST_F(LoaderTest, IgnoresLineFeedsAndSplitWrites) {
    start_loader();
    send("#0000");
    send("0001FF\r\n");
    EXPECT_EQ(io_.take(), "#@\r");
    EXPECT_EQ(io_.uploaded, std::vector<std::string>{"#00000001FF"});
}

// Each case starts from a fresh reset. A bad checksum gets '#!', a lowercase or short record gets
// '#?', and a well-formed record of type 06 (sum 6, checksum 0xFA) gets '#*'. Every error ends at
// the console.
TEST_F(LoaderTest, ErrorsSendTheBoardBackToTheConsole) {
    for (const auto& [line, reply] :
         {std::pair{"#00000001FE\r", "#!\r"}, std::pair{"#00000001ff\r", "#?\r"},
          std::pair{"#000000\r", "#?\r"}, std::pair{"#00000006FA\r", "#*\r"}}) {
        start_loader();
        send(line);
        EXPECT_EQ(io_.take(), reply) << line;
        EXPECT_EQ(board_.mode(), Board_mode::console) << line;
    }
}

// The board acts on the reply it sends, not on the record. A forced '#$ ' on the end record,
// trailing blank kept, leaves it in the loader without loader-done, and a forced '#?' on a valid
// record sends it to the console.
TEST_F(LoaderTest, ForcedRepliesAreActedOn) {
    ASSERT_EQ(faults_.arm("loader-reply", "1 #$ "), "");
    ASSERT_EQ(faults_.arm("loader-reply", "2 #?"), "");
    start_loader();
    send("#00000001FF\r");
    EXPECT_EQ(io_.take(), "#$ \r");
    EXPECT_EQ(board_.mode(), Board_mode::loader);
    EXPECT_FALSE(io_.saw("loader-done"));
    // A valid record: 0x10 plus sixteen bytes of 0xFF sums to 4096 = 0x1000, whose low byte 0
    // gives checksum 0x00.
    send("#10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\r");
    EXPECT_EQ(io_.take(), "#?\r");
    EXPECT_EQ(board_.mode(), Board_mode::console);
}

// The reply waits 300 ms, and loader-done is reported only when '#@' goes out.
TEST_F(LoaderTest, DelayedReply) {
    ASSERT_EQ(faults_.arm("loader-delay", "1 300"), "");
    start_loader();
    send("#00000001FF\r");
    EXPECT_EQ(io_.take(), "");
    EXPECT_FALSE(io_.saw("loader-done"));
    wait(Millis{300});
    EXPECT_EQ(io_.take(), "#@\r");
    EXPECT_TRUE(io_.saw("loader-done"));
}

TEST_F(LoaderTest, SilentFromLineK) {
    ASSERT_EQ(faults_.arm("loader-silent", "2"), "");
    start_loader();
    send("x\ry\rz\r");
    EXPECT_EQ(io_.take(), "#$\r");
    EXPECT_EQ(io_.uploaded.size(), 3U);
}

TEST_F(LoaderTest, SilentZeroAndMissingHardwareId) {
    ASSERT_EQ(faults_.arm("loader-silent", "0"), "");
    reset_board();
    send("\xB2");
    EXPECT_EQ(io_.take(), "");
    faults_.clear();
    ASSERT_EQ(faults_.arm("hwid-none", ""), "");
    reset_board();
    send("\xB2");
    EXPECT_EQ(io_.take(), "#$\r");
}

// Line a is answered. Line b is recorded but gets no answer before the unplug request, and c never
// arrives.
TEST_F(LoaderTest, UnplugRightAfterLineK) {
    ASSERT_EQ(faults_.arm("loader-unplug", "2"), "");
    start_loader();
    send("a\rb\rc\r");
    EXPECT_EQ(io_.take(), "#$\r");
    EXPECT_EQ(io_.unplugs, 1);
    EXPECT_EQ(io_.uploaded, (std::vector<std::string>{"a", "b"}));
}

// A data record as the tool sends it: "#10", address, "00", 16 bytes, checksum.
std::string data_record(unsigned address, const std::vector<std::uint8_t>& bytes) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out = "#";
    unsigned sum = 0;
    auto put = [&](unsigned byte) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
        sum += byte;
    };
    put(unsigned(bytes.size()));
    put(address >> 8);
    put(address & 0xFF);
    put(0);
    for (const std::uint8_t b : bytes) put(b);
    // The & 0xFF after the subtraction turns a sum whose low byte is 0 into checksum 0x00 rather
    // than 0x100.
    put((256 - (sum & 0xFF)) & 0xFF);
    return out;
}

// The lines that write image into the EEPROM, then the end record, each with CR.
std::string write_of(const std::vector<std::uint8_t>& image, std::size_t upto) {
    std::string lines;
    for (std::size_t a = 0; a < upto; a += 16) {
        lines += data_record(unsigned(a), {image.begin() + long(a), image.begin() + long(a) + 16});
        lines += '\r';
    }
    return lines + "#00000001FF\r";
}

TEST_F(LoaderTest, AWriteOfTheWholeEepromIsKeptAndServedByTheNextDump) {
    std::vector<std::uint8_t> image(1024);
    // 255 - i % 251 repeats every 251 bytes, so it does not follow the counting image. Byte 0 is
    // 255, and byte 0x123 (291 % 251 = 40) is 215 = 0xD7.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::uint8_t(255 - i % 251);

    // Part of the EEPROM only (as a firmware update of a few records): nothing changes.
    start_loader();
    send(write_of(image, 768));
    EXPECT_TRUE(io_.take().ends_with("#@\r"));
    EXPECT_EQ(board_.eeprom(), counting_image());
    EXPECT_FALSE(io_.saw("eeprom-written"));

    // A record beyond the EEPROM makes the whole write no EEPROM write.
    start_loader();
    // The extra record comes first, and the full write after it is still refused.
    send(data_record(0x400, std::vector<std::uint8_t>(16, 1)) + "\r" + write_of(image, 1024));
    EXPECT_TRUE(io_.take().ends_with("#@\r"));
    EXPECT_EQ(board_.eeprom(), counting_image());

    // An error before the end: nothing is kept.
    start_loader();
    std::string spoiled = write_of(image, 1024);
    // The last three characters are 'FF' and CR, so size()-3 overwrites exactly the two checksum
    // digits.
    spoiled.replace(spoiled.size() - 3, 2, "FE");  // the end record's checksum
    send(spoiled);
    EXPECT_TRUE(io_.take().ends_with("#!\r"));
    EXPECT_EQ(board_.eeprom(), counting_image());

    // The whole EEPROM and "#@": kept, and the dump serves it.
    start_loader();
    send(write_of(image, 1024));
    EXPECT_TRUE(io_.take().ends_with("#@\r"));
    EXPECT_TRUE(io_.saw("eeprom-written"));
    EXPECT_EQ(board_.eeprom(), image);
    reset_board();
    send("\xB3#");
    // The expected line is built by format_dump_line() from the first 16 bytes, so no checksum has
    // to be written by hand.
    const std::span<const std::uint8_t, 16> first(image.data(), 16);
    EXPECT_EQ(io_.take(), format_dump_line(first) + "\r");

    // A stuck byte keeps its old value; the loader still answers "#@".
    ASSERT_EQ(faults_.arm("loader-stuck", "0123"), "");
    std::vector<std::uint8_t> second(1024, 0x5A);
    start_loader();
    send(write_of(second, 1024));
    EXPECT_TRUE(io_.take().ends_with("#@\r"));
    std::vector<std::uint8_t> expected = second;
    expected[0x123] = image[0x123];
    EXPECT_EQ(board_.eeprom(), expected);
}

class ConfiguredBoardTest : public BoardTest {
  protected:
    ConfiguredBoardTest() : BoardTest(config()) {}
    // Sets the hardware id, the sign-on byte, an upload limit of 2 lines and a 50 ms delay on
    // every reply; the image stays the counting one.
    static Board_config config() {
        Board_config c{counting_image()};
        c.hardware_id = "7777";
        c.sign_on_byte = 0xD0;
        c.upload_line_limit = 2;
        c.reply_delay = Millis{50};
        return c;
    }
};

// With reply_delay nothing leaves at once, not even the sign-on. The second upload line ends the
// upload with '#@' because of the limit, even though b is not an end record.
TEST_F(ConfiguredBoardTest, EveryReplyIsDelayedAndSettingsShow) {
    send(kReset);
    EXPECT_EQ(io_.take(), "");
    wait(Millis{50});
    EXPECT_EQ(io_.take(), "SMS CONTROLLER SIM V1.0 READY\r\n#\xD0\r");
    send("\xB2");
    wait(Millis{50});
    EXPECT_EQ(io_.take(), "#7777\r#$\r");
    send("a\r");
    wait(Millis{50});
    EXPECT_EQ(io_.take(), "#$\r");
    send("b\r");  // the line limit ends the upload
    wait(Millis{50});
    EXPECT_EQ(io_.take(), "#@\r");
    EXPECT_EQ(board_.mode(), Board_mode::console);
}

// The OK for AT was still waiting out reply_delay when the reset came, so only the sign-on
// appears.
TEST_F(ConfiguredBoardTest, AResetDropsRepliesNotYetSent) {
    send("AT\r");
    send(kReset);
    wait(Millis{50});
    EXPECT_EQ(io_.take(), "SMS CONTROLLER SIM V1.0 READY\r\n#\xD0\r");
}

// From power-on or reset, the tests see CSQ 10 at first, 11 from 5000 ms and 12 an hour later, and
// CREG searching (0,2) until 8 s, then registered at home (0,1).
Board_config gsm_config(Millis engine_delay) {
    Board_config c{counting_image()};
    c.network.signal = Ramp_signal{10, 12, 5};
    c.network.registration = {Registration::home, std::chrono::seconds(8)};
    c.engine_delay = engine_delay;
    return c;
}

struct GsmBoardTest : BoardTest {
    GsmBoardTest() : BoardTest(gsm_config(Millis{0})) {}
};

// power_on() starts both timings at now_. ask() does not move time, so the waits add up exactly:
// 4999+1 = 5000 ms for the step to 11, and 5000+2999+1 = 8000 ms for registration. reset_board()
// restarts both.
TEST_F(GsmBoardTest, RampAndSearchCountFromPowerOnAndAgainFromReset) {
    board_.power_on(now_);
    EXPECT_EQ(ask("AT+CSQ"), "+CSQ: 10,0\r\nOK\r\n");
    wait(Millis{4999});
    EXPECT_EQ(ask("AT+CSQ"), "+CSQ: 10,0\r\nOK\r\n");
    wait(Millis{1});
    EXPECT_EQ(ask("AT+CSQ"), "+CSQ: 11,0\r\nOK\r\n");
    wait(Millis{2999});
    EXPECT_EQ(ask("AT+CREG?"), "+CREG: 0,2\r\nOK\r\n");
    wait(Millis{1});
    EXPECT_EQ(ask("AT+CREG?"), "+CREG: 0,1\r\nOK\r\n");
    wait(std::chrono::hours(1));
    EXPECT_EQ(ask("AT+CSQ"), "+CSQ: 12,0\r\nOK\r\n");
    reset_board();
    EXPECT_EQ(ask("AT+CSQ"), "+CSQ: 10,0\r\nOK\r\n");
    EXPECT_EQ(ask("AT+CREG?"), "+CREG: 0,2\r\nOK\r\n");
}

struct SlowEngineTest : BoardTest {
    SlowEngineTest() : BoardTest(gsm_config(Millis{300})) {}
};

// Engine answers are held for 300 ms but leave in queue order. The echo of AT, sent at 100 ms,
// waits behind the CSQ answer due at 300 ms, and AT's own OK follows at 400 ms. The pc-mode
// version query is answered at once.
TEST_F(SlowEngineTest, HoldsBackOnlyItsAnswersAndKeepsTheOrder) {
    reset_board();  // the board's own replies are on time
    EXPECT_EQ(ask("ATE1"), "");
    wait(Millis{299});
    EXPECT_EQ(io_.take(), "");
    wait(Millis{1});
    EXPECT_EQ(io_.take(), "OK\r\n");
    EXPECT_EQ(ask("AT+CSQ"), "AT+CSQ\r\n");  // the echo comes at once
    wait(Millis{100});
    EXPECT_EQ(ask("AT"), "");  // its echo waits behind the answer before it
    wait(Millis{200});
    EXPECT_EQ(io_.take(), "+CSQ: 10,0\r\nOK\r\nAT\r\n");
    wait(Millis{100});
    EXPECT_EQ(io_.take(), "OK\r\n");
    EXPECT_EQ(ask("{\r6157 v"), "VERSION SIM 1.0\r\nOK\r\n");
}

// While silent, even the reset gets no sign-on; turning silence off brings back the console
// answer.
TEST_F(BoardTest, SilentBoardIgnoresEverything) {
    board_.set_silent(true);
    send(kReset);
    send("AT\r");
    EXPECT_EQ(io_.take(), "");
    board_.set_silent(false);
    send("AT\r");
    EXPECT_EQ(io_.take(), "OK\r\n");
}

// A powered-off board ignores the reset, and after power_on() the next reset signs on normally.
TEST_F(BoardTest, PowerOffUntilPowerOn) {
    board_.power_off();
    send(kReset);
    EXPECT_EQ(io_.take(), "");
    board_.power_on(now_);
    send(kReset);
    EXPECT_EQ(io_.take(), kSignOn);
}

}  // namespace
}  // namespace sim
