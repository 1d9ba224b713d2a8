/*
 * Exercises parse_options, which takes the arguments without the program name and returns a
 * Parsed_options. Its error is empty on success, and its options hold the values. Options come as
 * "--name value" or "--name=value", bare flags take no value, and repeated --fault entries pile up
 * in order. --dir and --port are required. The GSM options each have a small text form, and a
 * failure either quotes that form or names the option.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

// Lets each test pass a braced list, which converts to the vector parse_options takes.
Parsed_options parse(const std::vector<std::string>& args) {
    return parse_options(args);
}

TEST(Options, Defaults) {
    const auto p = parse({"--dir", "/tmp/x", "--port", "3"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.dir, "/tmp/x");
    EXPECT_EQ(p.options.port, 3);
    // Everything but --dir and --port is filled in from defaults.
    EXPECT_EQ(p.options.eeprom_size, 1024U);
    EXPECT_EQ(p.options.hardware_id, "2418");
    EXPECT_EQ(p.options.sign_on_byte, 0xBE);
    EXPECT_EQ(p.options.delay_ms, 0);
    EXPECT_FALSE(p.options.quiet_lines);
}

TEST(Options, EverythingSet) {
    // Mixes both spellings, both flags and two --fault entries; the comma inside the first fault's
    // value keeps it one entry.
    const auto p =
        parse({"--dir=/d", "--port=7", "--eeprom-size", "4096", "--hwid", "1234", "--sign-on-byte",
               "d0", "--upload-out", "/tmp/u", "--upload-lines", "12", "--delay-ms", "40", "--stay",
               "--quiet-lines", "--fault", "eeprom-delay=3,500", "--fault=hwid-none"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.port, 7);
    EXPECT_EQ(p.options.eeprom_size, 4096U);
    EXPECT_EQ(p.options.hardware_id, "1234");
    // The sign-on byte is read as hex without a prefix, lowercase too: "d0" gives 0xD0.
    EXPECT_EQ(p.options.sign_on_byte, 0xD0);
    EXPECT_EQ(p.options.upload_out, "/tmp/u");
    EXPECT_EQ(p.options.upload_lines, 12);
    EXPECT_EQ(p.options.delay_ms, 40);
    EXPECT_TRUE(p.options.quiet_lines);
    EXPECT_EQ(p.options.faults, (std::vector<std::string>{"eeprom-delay=3,500", "hwid-none"}));
}

TEST(Options, Errors) {
    // Leaving out either required option is an error.
    EXPECT_NE(parse({"--port", "3"}).error, "");
    EXPECT_NE(parse({"--dir", "/d"}).error, "");
    EXPECT_NE(parse({"--dir", "/d", "--port", "x"}).error, "");
    // 1000 is refused where 1024 and 4096 are accepted.
    EXPECT_NE(parse({"--dir", "/d", "--port", "3", "--eeprom-size", "1000"}).error, "");
    // 1FF does not fit in a byte.
    EXPECT_NE(parse({"--dir", "/d", "--port", "3", "--sign-on-byte", "1FF"}).error, "");
    EXPECT_NE(parse({"--dir", "/d", "--port", "3", "--hwid", "12 34"}).error, "");
    // An option that needs a value, given none because it comes last.
    EXPECT_NE(parse({"--dir", "/d", "--port", "3", "--delay-ms"}).error, "");
    // A flag given a value is refused.
    EXPECT_NE(parse({"--dir", "/d", "--port", "3", "--stay=1"}).error, "");
    // Unknown options are refused.
    EXPECT_NE(parse({"--dir", "/d", "--port", "3", "--colour", "red"}).error, "");
}

TEST(Options, GsmNetwork) {
    // Adds one option and its value to the required pair.
    const auto with = [](std::string name, std::string value) {
        return parse({"--dir", "/d", "--port", "3", name, value});
    };
    const auto signal = [&](std::string text) {
        return with("--signal", text).options.network.signal;
    };
    // ramp:A-B/S maps its three numbers in order into Ramp_signal; noise:X,Y and drops:X/Y map two
    // numbers each.
    EXPECT_EQ(signal("ramp:25-5/2"), Signal_script(Ramp_signal{25, 5, 2}));
    EXPECT_EQ(signal("noise:12,4"), Signal_script(Noisy_signal{12, 4}));
    EXPECT_EQ(signal("drops:20/5"), Signal_script(Dropping_signal{20, 5}));
    EXPECT_EQ(with("--reg", "search-then-home:30").options.network.registration,
              (Registration_script{Registration::home, std::chrono::seconds(30)}));
    EXPECT_EQ(with("--slow-engine", "250").options.slow_engine_ms, 250);

    // Each of these fails, whether by plain number, missing part, out-of-range value, zero step or
    // unknown word, and the message quotes the ramp form.
    for (const char* bad : {"32", "98", "-1", "ramp:5-25", "ramp:5-32/2", "ramp:5-25/0", "noise:10",
                            "drops:10/0", "strong"}) {
        EXPECT_NE(with("--signal", bad).error.find("ramp:A-B/S"), std::string::npos) << bad;
    }
    EXPECT_NE(with("--sim", "READY").error.find("absent"), std::string::npos);
    EXPECT_NE(with("--reg", "search-then-home:0").error.find("search-then-home:S"),
              std::string::npos);
    // A quote is refused as it stands and also when written as the escape \x22, and a CR escape is
    // refused as well. The ESC escape in the next line is decoded into the real byte and kept.
    EXPECT_NE(with("--operator", "A\"B").error, "");
    EXPECT_NE(with("--operator", "A\\x22B").error, "");
    EXPECT_NE(with("--operator", "A\\rB").error, "");
    EXPECT_EQ(with("--operator", "\\x1B[2JNET").options.network.operator_name, "\x1B[2JNET");
    EXPECT_EQ(with("--sms", "\\x1B]2;X\\x07hi").options.network.first_sms, "\x1B]2;X\x07hi");
    // A line break written as an escape is refused in the SMS text.
    EXPECT_NE(with("--sms", "two\\nlines").error, "");

    // Memory used equal to the total is accepted.
    const Gsm_network full = with("--sms-memory", "30/30").options.network;
    EXPECT_EQ(full.sms_used, 30);
    EXPECT_EQ(full.sms_total, 30);
    // The word none leaves the centre empty.
    EXPECT_EQ(with("--sms-centre", "none").options.network.sms_centre, "");
    EXPECT_EQ(with("--sms-centre", "+4917012345").options.network.sms_centre, "+4917012345");
    EXPECT_EQ(with("--supply", "3400").options.network.supply_mv, 3400);
    // A suffix after '@' picks the command used for the ICCID; the digits before it are stored
    // alone.
    const Gsm_network scid = with("--iccid", "89860012345678901234@scid").options.network;
    EXPECT_EQ(scid.iccid, "89860012345678901234");
    EXPECT_EQ(scid.iccid_command, Iccid_command::scid);
    // The prefixes ucs2: and menu: set the two flags, and the rest is the text.
    const Ussd_reply menu = with("--ussd-reply", "ucs2:menu:1 Balance").options.network.ussd;
    EXPECT_TRUE(menu.ucs2);
    EXPECT_TRUE(menu.asks);
    EXPECT_EQ(menu.text, "1 Balance");
    EXPECT_TRUE(parse({"--dir", "/d", "--port", "3", "--real-forms"}).options.network.real_forms);
    for (const auto& [name, bad] :
         std::vector<std::pair<std::string, std::string>>{{"--sms-memory", "31/30"},
                                                          {"--sms-memory", "5"},
                                                          {"--sms-centre", "+"},
                                                          {"--sms-centre", "12a"},
                                                          {"--supply", "900"},
                                                          {"--iccid", "1234"},
                                                          {"--iccid", "8944500102198304826@x"},
                                                          {"--ussd-reply", "a\"b"}}) {
        // Every refusal names the option that was wrong.
        EXPECT_NE(with(name, bad).error.find(name), std::string::npos) << name << " " << bad;
    }
}

}  // namespace
}  // namespace sim
