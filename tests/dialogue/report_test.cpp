// The check after every statement, the messages of the I/O fault, and the
// fatal report: its text, its order of writes and its exit.
#include <gtest/gtest.h>

#include <string>

#include "arith/fault.h"
#include "dialogue/fatal_report.h"
#include "dialogue/io_check.h"
#include "support/fake_platform.h"
#include "support/fault_capture.h"
#include "support/in_process_run.h"
#include "textio/console_writer.h"
#include "textio/io_error.h"

namespace gauss {
namespace {

using platform::StdStream;

// The text is written into a fixed 96-byte array and read back up to its terminator, so capacity
// must not exceed 96 and the message must end in a null even when cut. The numbering comes from
// the fake console, so a test sets that before calling.
std::string messageFor(std::int32_t code, IoCodeOrigin origin = IoCodeOrigin::Program,
                       int capacity = 96) {
    char out[96];
    ioErrorMessage(IoCode{code, origin}, out, capacity);
    return out;
}

// Each text of the table belongs to the codes it was written for: the
// program's own codes on every system, the codes 2 to 5 to the Windows
// numbering only. A number of another origin or numbering is shown as a
// number (errno 5 is EIO, errno 100 ENETDOWN: neither is what the table's
// texts say).
TEST(IoErrorMessage, ByCodeOriginAndTheSystemsNumbering) {
    constexpr auto Program = IoCodeOrigin::Program;
    constexpr auto System = IoCodeOrigin::System;
    constexpr auto Windows = platform::ErrorNumbering::Windows;
    constexpr auto Errno = platform::ErrorNumbering::Errno;
    // One code can appear under both origins and both numberings, because the text depends on all
    // three: 5 is "File access denied" only as a system code under Windows numbering, and a bare
    // number otherwise. The two INT32 limits hold the number's formatting at its ends; the
    // magnitude of INT32_MIN, 2147483648, does not fit in 32 signed bits, so plain negation would
    // not do.
    struct Case {
        std::int32_t code;
        IoCodeOrigin origin;
        platform::ErrorNumbering numbering;
        const char* message;
    } cases[] = {
        // The program's own codes, whatever the system's numbering; no path
        // stores 100 or 101, which have no text of their own.
        {100, Program, Errno, "I/O error 100"},
        {101, Program, Windows, "I/O error 101"},
        {106, Program, Errno, "Invalid numeric input"},
        {106, Program, Windows, "Invalid numeric input"},
        {104, Program, Errno, "I/O error 104"},
        {105, Program, Windows, "I/O error 105"},
        {5, Program, Windows, "I/O error 5"},
        // The system's codes under Windows's numbering.
        {2, System, Windows, "File not found"},
        {3, System, Windows, "Invalid file name - %s"},
        {4, System, Windows, "Too many open files"},
        {5, System, Windows, "File access denied"},
        {100, System, Windows, "I/O error 100"},
        {106, System, Windows, "I/O error 106"},
        {232, System, Windows, "I/O error 232"},
        // The system's codes under errno: always the number.
        {2, System, Errno, "I/O error 2"},
        {5, System, Errno, "I/O error 5"},
        {100, System, Errno, "I/O error 100"},
        {101, System, Errno, "I/O error 101"},
        {106, System, Errno, "I/O error 106"},
        {28, System, Errno, "I/O error 28"},
        {1, System, Errno, "I/O error 1"},
        {-1, System, Errno, "I/O error -1"},
        {INT32_MAX, System, Errno, "I/O error 2147483647"},
        {INT32_MIN, Program, Windows, "I/O error -2147483648"},
    };
    for (const Case& c : cases) {
        // The reset comes first, since it would otherwise undo the numbering chosen for this case.
        fake::reset();
        fake::console().numbering = c.numbering;
        EXPECT_EQ(messageFor(c.code, c.origin), c.message)
            << c.code << (c.origin == System ? " from the system" : " of the program")
            << (c.numbering == Windows ? ", Windows numbering" : ", errno");
    }
    fake::reset();
    // A capacity of 8 leaves seven characters and the null, so the 13 characters of "I/O error
    // 105" end after "err".
    EXPECT_EQ(messageFor(105, Program, 8), "I/O err") << "cut to the room given, still terminated";
}

TEST(IoCheck, ReturnsWhenNothingIsPendingElseRaisesAndClears) {
    fake::reset();
    // Windows numbering makes the origin visible in the cases below: code 3 from the system has a
    // text, while the program's own 3 is shown as a number.
    fake::console().numbering = platform::ErrorNumbering::Windows;
    setPendingIoError(0, IoCodeOrigin::Program);
    EXPECT_FALSE(testing::captureFault([] { ioCheck(); }).has_value());
    struct Case {
        std::int32_t code;
        IoCodeOrigin origin;
        const char* message;
    } cases[] = {
        {106, IoCodeOrigin::Program, "Invalid numeric input"},
        {3, IoCodeOrigin::System, "Invalid file name - %s"},
        {3, IoCodeOrigin::Program, "I/O error 3"},
        {28, IoCodeOrigin::System, "I/O error 28"},
    };
    for (const Case& c : cases) {
        setPendingIoError(c.code, c.origin);
        // captureFault gives an empty result when the check returns, and the raised fault
        // otherwise.
        const auto raised = testing::captureFault([] { ioCheck(); });
        if (!raised) {
            // A non-fatal failure lets the remaining cases and the reset at the end still run.
            ADD_FAILURE() << "ioCheck returned with code " << c.code;
        } else {
            EXPECT_EQ(raised->faultClass, &EInOutError);
            EXPECT_EQ(raised->ioCode, c.code) << "the report keeps the code itself";
            // The %s belongs to the expected text: the message is never used as a format, so it
            // arrives unfilled.
            EXPECT_EQ(std::string(raised->message), c.message);
            // A position is expected exactly where the build can know code positions, and zero
            // everywhere else.
            EXPECT_EQ(raised->position != 0, CodePositionsKnown);
        }
        EXPECT_EQ(pendingIoError, 0);
        EXPECT_EQ(pendingIoErrorOrigin, IoCodeOrigin::Program)
            << "a later own code is not taken for the system's";
    }
    fake::reset();
}

// The fault keeps a pointer to the class, so c must outlive it; the tests pass the program's own
// class objects. Members not set here stay zero from the value initialisation, and a position left
// out is 0.
Fault makeFault(const FaultClass& c, const char* message, std::uintptr_t position = 0) {
    Fault f{};
    f.faultClass = &c;
    setFaultMessage(f, message);
    f.position = position;
    return f;
}

// The offset is always eight upper-case hexadecimal digits, so 0x1A2B becomes 00001A2B. A period
// is added to the message unless it already ends in one or is empty, and percent signs in the
// message or program name are copied as they stand.
TEST(ComposeReport, FillsTheTemplateInOrder) {
    struct Case {
        const FaultClass* c;
        const char* message;
        const char* program;
        unsigned offset;
        const char* expected;
    } cases[] = {
        {&EInOutError, "Invalid numeric input", "gauss", 0x1A2B,
         "Exception EInOutError in module gauss at 00001A2B.\r\nInvalid numeric input.\r\n"},
        {&EOverflow, "Floating point overflow", "gauss.exe", 0,
         "Exception EOverflow in module gauss.exe at 00000000.\r\nFloating point overflow.\r\n"},
        {&ERangeError, "ends with a period.", "g", 0xFFFFFFFFu,
         "Exception ERangeError in module g at FFFFFFFF.\r\nends with a period.\r\n"},
        {&Exception, "", "", 0xABCDEF, "Exception Exception in module  at 00ABCDEF.\r\n\r\n"},
        {&EInOutError, "Invalid file name - %s", "%s%d%p", 0x10,
         "Exception EInOutError in module %s%d%p at 00000010.\r\nInvalid file name - %s.\r\n"},
    };
    for (const Case& c : cases) {
        char out[512];
        const int n = composeReport(makeFault(*c.c, c.message), c.program, c.offset, out, 512);
        // The string is built from the returned length, not from a terminator.
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.expected);
    }
    // The file name is cut at 260 characters; a small buffer cuts the text.
    const std::string longName(300, 'n');
    // With 260 characters of the name kept, the whole report is 309 characters, so the cut seen
    // here comes from the name's limit and not from the 512-byte buffer.
    char out[512];
    int n = composeReport(makeFault(EOverflow, "m"), longName.c_str(), 0, out, 512);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)),
              "Exception EOverflow in module " + std::string(260, 'n') + " at 00000000.\r\nm.\r\n");
    // All 12 bytes hold text, "Exception " being ten and "EO" two. Unlike ioErrorMessage, this
    // count leaves no room for a null.
    n = composeReport(makeFault(EOverflow, "m"), "gauss", 0, out, 12);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), "Exception EO");
}

struct FatalReportTest : ::testing::Test {
    void SetUp() override {
        fake::reset();
        testing::resetRunState();
    }
    static fake::Console& sys() { return fake::console(); }
    static int reportAndExit(const Fault& f) {
        // A result of -1 means fatalReport came back instead of ending the run, which keeps that
        // case apart from the exit status 1 the tests expect.
        if (!testing::runCutShort([&] { fatalReport(f); })) return -1;
        return sys().exitStatus;
    }
};

TEST_F(FatalReportTest, HeldOutputFirstThenReportInOneWriteThenCrLfThenExitOne) {
    writeText(consoleWriter, u"held"); // a pipe: stays in the buffer
    // Nothing may have gone out yet, or the first call checked below would not prove that the
    // report hands over the held text.
    ASSERT_TRUE(sys().calls.empty());
    const int status =
        reportAndExit(makeFault(EOverflow, OverflowMessage, sys().imageBase + 0x2F0));
    EXPECT_EQ(status, 1);
    ASSERT_EQ(sys().calls.size(), 3u);
    EXPECT_EQ(sys().calls[0].stream, StdStream::Output);
    EXPECT_EQ(sys().calls[0].bytes, "held");
    EXPECT_EQ(sys().calls[1].stream, StdStream::Error);
    EXPECT_EQ(sys().calls[1].bytes,
              "Exception EOverflow in module gauss at 000002F0.\r\nFloating point overflow.\r\n");
    EXPECT_EQ(sys().calls[2].stream, StdStream::Error);
    EXPECT_EQ(sys().calls[2].bytes, "\r\n");
}

TEST_F(FatalReportTest, FailureOfTheHeldOutputIsReportedInsteadOfTheFault) {
    writeText(consoleWriter, u"held");
    // The first write is the hand-over of "held", so this refusal meets the report before it has
    // written anything itself.
    sys().refuseWrite = 1;
    sys().refuseWriteCode = 32;
    sys().refuseLaterWrites = true; // close fails too; that is not looked at
    const int status = reportAndExit(makeFault(EOverflow, OverflowMessage, sys().imageBase));
    EXPECT_EQ(status, 1);
    const std::string err = sys().error;
    // Searching backwards from position 0 tests for a prefix. The offset after it is left
    // unchecked, because the reported fault is the one raised for the failed write, not the one
    // passed in with a known position.
    EXPECT_EQ(err.rfind("Exception EInOutError in module gauss at ", 0), 0u) << err;
    EXPECT_NE(err.find(".\r\nI/O error 32.\r\n\r\n"), std::string::npos) << err;
    // One write is the report and the other the closing CR LF; the replaced overflow adds none.
    EXPECT_EQ(sys().writesTo(StdStream::Error).size(), 2u);
    EXPECT_EQ(pendingIoError, 0);
}

TEST_F(FatalReportTest, NoStandardErrorLosesTheReportButNotTheStatus) {
    sys().errorMissing = true;
    // No position is given, as no report text can be seen here.
    EXPECT_EQ(reportAndExit(makeFault(EInvalidOp, InvalidOpMessage)), 1);
    EXPECT_TRUE(sys().calls.empty());
}

TEST_F(FatalReportTest, ModuleIsTheProgramsOwnNameWhenThePlatformGivesNone) {
    sys().programName = "";
    reportAndExit(makeFault(EOverflow, OverflowMessage, sys().imageBase + 0x10));
    // The error text joins both writes, hence the two line ends at its close.
    EXPECT_EQ(sys().error, "Exception EOverflow in module gauss at 00000010.\r\n"
                           "Floating point overflow.\r\n\r\n");
}

// The platform gives the name in the console's code page already: its bytes,
// those beyond ASCII too, go into the report as they are, not converted a
// second time.
TEST_F(FatalReportTest, NameBeyondAsciiIsWrittenAsThePlatformGivesIt) {
    // A hexadecimal escape runs on through every hexadecimal digit after it; these end correctly
    // because s and u are not such digits. A name with a letter from a to f there would need its
    // literal split.
    const struct {
        const char* name;
        const char* given;
    } names[] = {
        {"a code page 437 e acute", "r\x82solve.exe"},
        {"a Latin-1 a acute", "g\xe1uss"},
        {"UTF-8 bytes", "g\xc3\xa1uss"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        // Each name needs a fresh console, since the comparison below is with the whole error text
        // and an earlier report would still be in it.
        SetUp();
        sys().programName = n.given;
        reportAndExit(makeFault(EOverflow, OverflowMessage, sys().imageBase));
        EXPECT_EQ(sys().error, std::string("Exception EOverflow in module ") + n.given +
                                   " at 00000000.\r\nFloating point overflow.\r\n\r\n");
    }
}

} // namespace
} // namespace gauss
