/*
 * Checks the command-line parser on its own, without any port: every malformed argument list given
 * to parse_options must return one exact error message, and well-formed lists must give the
 * expected option values. The error_of lambda keeps only the error field, so one run of calls
 * covers every refusal. The accepted cases then read timeout_ms, baud and file, and output_for and
 * port_base_name turn a {port} pattern and a port name into a file name.
 */
#include <gtest/gtest.h>

#include "cli/cli_options.h"

// What vimbo-cli refuses before it touches a port, and how it names a board's files.
TEST(Cli_options, RefusesWhatCannotRunAndNamesEachBoardsFiles) {
    // An empty error means the arguments were accepted; every check compares exact text, so
    // rewording a parser message breaks this test.
    const auto error_of = [](const QStringList& args) { return parse_options(args).error; };
    EXPECT_EQ(error_of({}), "no command given");
    EXPECT_EQ(error_of({"erase", "--port", "1"}), "unknown command: erase");
    EXPECT_EQ(error_of({"read", "--out", "2418.eep"}), "read needs --port");
    EXPECT_EQ(error_of({"read", "--port", "17", "--out", "2418.eep"}),
              "COM port numbers are 1 to 16: 17");
    EXPECT_EQ(error_of({"verify", "--port", "1", "--port", "1", "2418.eep"}),
              "a port is named twice");
    EXPECT_EQ(error_of({"read", "--port", "1", "--baud", "12345", "--out", "2418.eep"}),
              "not a rate the port can use: 12345");
    // With two ports one fixed --out name would be written by both boards, so {port} is required;
    // the accepted form appears below.
    EXPECT_EQ(error_of({"read", "--port", "1", "--port", "2", "--out", "2418.eep"}),
              "several boards need {port} in --out");
    EXPECT_EQ(error_of({"write", "--port", "1"}), "write needs one file");
    EXPECT_EQ(error_of({"send", "--port", "1", "--at", "AT", "--cmd", "6157 s"}),
              "send needs --at LINE or --cmd LINE");
    EXPECT_EQ(error_of({"status", "--port", "1", "--follow", "11"}),
              "--follow takes 1 to 10 seconds");
    // Only that some error comes back is checked, so the wording for an unknown option may change.
    EXPECT_FALSE(error_of({"verify", "--port", "1", "--bogus", "x.eep"}).isEmpty());
    EXPECT_EQ(error_of({"status", "--port", "1", "--ussd", "*100#\";AT+CMGD=1"}),
              "--ussd takes a code of 0-9 * # + only: *100#\";AT+CMGD=1");
    EXPECT_EQ(error_of({"status", "--port", "1", "--ussd", ""}),
              "--ussd takes a code of 0-9 * # + only: ");
    EXPECT_EQ(error_of({"send", "--port", "1", "--at", "AT", "--ussd", "*100#"}),
              "--ussd is for status");
    EXPECT_EQ(parse_options({"status", "--port", "1", "--ussd", "*100#"}).options.ussd, "*100#");
    // A timeout is milliseconds inside: a day at most, rounded, never a number that does not fit.
    for (const char* bad : {"0", "-1", "nan", "inf", "1e99", "86400.001", "two"}) {
        EXPECT_EQ(error_of({"send", "--port", "1", "--at", "AT", "--timeout", bad}),
                  "--timeout must be more than 0 seconds, at most a day")
            << bad;
    }
    // 2.999 s gives 2999 ms; 86400 s, exactly a day, is still accepted, while 86400.001 above is
    // refused.
    EXPECT_EQ(parse_options({"send", "--port", "1", "--at", "AT", "--timeout", "2.999"})
                  .options.timeout_ms,
              2999);
    EXPECT_EQ(parse_options({"send", "--port", "1", "--at", "AT", "--timeout", "86400"})
                  .options.timeout_ms,
              86400000);

    const Parsed_options ok = parse_options(
        {"read", "--port", "/dev/ttyUSB0", "--port", "3", "--out", "2418-{port}.eep"});
    EXPECT_TRUE(ok.error.isEmpty());
    // No --baud was given, so this is the default.
    EXPECT_EQ(ok.options.baud, 9600);
    EXPECT_EQ(output_for(ok.options.file, "/dev/ttyUSB0"), "2418-ttyUSB0.eep");
    // A bare number is named com3 in the file name; a device path gives only its last part,
    // ttyUSB0.
    EXPECT_EQ(output_for(ok.options.file, "3"), "2418-com3.eep");
    EXPECT_EQ(port_base_name("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"),
              "usb-FTDI_FT232R-if00-port0");
}
