// Arbitrary bytes as standard input to a whole run in-process over the fake
// platform. Every run must end normally (status 0, nothing on standard
// error) or with one well-formed report (status 1) of a fault a run can
// meet; a crash, a hang or a sanitizer report is a finding.
//
// The same input is run on a pipe with whole fetches and on a terminal with
// fetches of a chosen size: the bytes written and the outcome must not
// depend on either. Then one write or one fetch, chosen by the input, is
// refused: the run must end with that failure's report, with every byte
// written before it in place.
//
// Input: byte 0 the terminal's fetch size (1 to 128), byte 1 the refusal
// (0 none, 1..127 that write, 128..255 that fetch); the rest standard input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/fake_platform.h"
#include "support/in_process_run.h"
#include "support/report_text.h"

namespace {

using namespace gauss;

using Outcome = testing::RunOutcome;

[[noreturn]] void finding(const char* what, const Outcome& o) {
    std::fprintf(stderr, "run finding: %s\nstatus %d\nstderr: %s\n", what, o.status,
                 o.error.c_str());
    std::abort();
}

Outcome run(const std::string& input, platform::HandleKind kind, std::int32_t fetchLimit,
            int refuseWrite, int refuseRead) {
    fake::reset();
    fake::Console& sys = fake::console();
    sys.input = input;
    sys.outputKind = kind;
    sys.fetchLimit = fetchLimit;
    sys.refuseWrite = refuseWrite;
    sys.refuseWriteCode = 28;
    sys.refuseRead = refuseRead;
    sys.refuseReadCode = 5;
    return testing::runAndCollect();
}

const std::string RangeTail = " fora do intervalo de 1 a 50.";

// A normal end, or one report of a fault that a run can meet.
void checkEnding(const Outcome& o) {
    if (o.status == 0) {
        if (!o.error.empty()) finding("normal end with text on standard error", o);
        return;
    }
    if (o.status != 1) finding("exit status neither 0 nor 1", o);
    const testing::ReportParts parts = testing::parseReport(o.error);
    if (!parts.wellFormed) finding("malformed report", o);
    const std::string& c = parts.faultClass;
    const std::string& m = parts.message;
    const bool known =
        (c == "EInOutError" &&
         (m == "Invalid numeric input." || m == "I/O error 28." || m == "I/O error 5.")) ||
        (c == "EOverflow" && m == "Floating point overflow.") ||
        (c == "EInvalidOp" && m == "Invalid floating point operation.") ||
        (c == "EZeroDivide" && m == "Floating point division by zero.") ||
        (c == "ERangeError" && m.rfind("Ordem ", 0) == 0 && m.size() > RangeTail.size() + 6 &&
         m.compare(m.size() - RangeTail.size(), RangeTail.size(), RangeTail) == 0);
    if (!known) finding("report of a fault no run can meet", o);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
    const Outcome pipe = run(input, platform::HandleKind::Other, 1 << 30, 0, 0);
    checkEnding(pipe);
    if (pipe.output.rfind("Entre com a ordem da matriz A: \r\n", 0) != 0)
        finding("the order prompt is not the first line", pipe);
    if (pipe.error.find("I/O error 28") != std::string::npos ||
        pipe.error.find("I/O error 5.") != std::string::npos)
        finding("a failure that was not injected", pipe);

    const Outcome terminal =
        run(input, platform::HandleKind::CharacterDevice, data[0] % 128 + 1, 0, 0);
    checkEnding(terminal);
    if (terminal.status != pipe.status || terminal.output != pipe.output)
        finding("terminal and pipe runs differ", terminal);
    {
        const testing::ReportParts a = testing::parseReport(pipe.error),
                                   b = testing::parseReport(terminal.error);
        if (a.faultClass != b.faultClass || a.message != b.message)
            finding("terminal and pipe runs end differently", terminal);
    }

    const unsigned refusal = data[1];
    if (refusal == 0) return 0;
    if (refusal < 128) {
        // The k-th write of the terminal run refused: what the writes before
        // it handed on is there, unchanged, and the run reports the refusal.
        const int k = static_cast<int>(refusal);
        const Outcome refused =
            run(input, platform::HandleKind::CharacterDevice, data[0] % 128 + 1, k, 0);
        checkEnding(refused);
        if (k > static_cast<int>(terminal.writes.size())) {
            if (refused.output != terminal.output || refused.status != terminal.status)
                finding("a refusal that never applied changed the run", refused);
            return 0;
        }
        std::string before;
        for (int i = 0; i + 1 < k; ++i)
            before += terminal.writes[static_cast<std::size_t>(i)];
        if (refused.output != before)
            finding("bytes before a refused write lost or changed, or bytes after it written",
                    refused);
        if (refused.status != 1 || testing::parseReport(refused.error).message != "I/O error 28.")
            finding("a refused write not reported", refused);
    } else {
        const int k = static_cast<int>(refusal - 127);
        const Outcome refused = run(input, platform::HandleKind::Other, 1 << 30, 0, k);
        checkEnding(refused);
        if (k > pipe.reads) {
            if (refused.output != pipe.output || refused.status != pipe.status)
                finding("a refusal that never applied changed the run", refused);
            return 0;
        }
        if (pipe.output.compare(0, refused.output.size(), refused.output) != 0)
            finding("output after a refused fetch is not a prefix of the whole run's", refused);
        // A fetch refused while a token is collected ends the token as the
        // end of input would; a fault of what was collected (106, or an
        // overflow at the store) comes after the refusal and is reported.
        const testing::ReportParts got = testing::parseReport(refused.error);
        const bool tokenFault =
            got.message == "Invalid numeric input." || got.faultClass == "EOverflow";
        if (refused.status != 1 || (got.message != "I/O error 5." && !tokenFault))
            finding("a refused fetch not reported", refused);
    }
    return 0;
}
