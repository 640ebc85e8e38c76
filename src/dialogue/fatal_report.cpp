#include "dialogue/fatal_report.h"

#include <cstdint>

#include "dialogue/io_check.h"
#include "platform/platform.h"
#include "textio/console_writer.h"
#include "textio/io_error.h"

namespace gauss {

namespace {

// The file name is cut to this many characters.
constexpr int ProgramNameLimit = 260;
// Room for the longest report: the fixed words, a class name, the file name,
// eight digits and a message.
constexpr int ReportCapacity = 512;

struct Composer {
    char* out;
    int capacity;
    int at;
    void put(char c) {
        if (at < capacity) out[at++] = c;
    }
    void put(const char* text) {
        for (; text != nullptr && *text != '\0'; ++text)
            put(*text);
    }
};

// A failure of the held output's last hand-over, which the report gives in
// place of the fault in hand, as the check after a statement would, but
// without raising: the report is already under way and must not start
// again. Static, as the report's buffers are.
Fault outputFailure;

GAUSS_NOINLINE const Fault* takeOutputFailure() {
    setIoFault(outputFailure, takePendingIoError(), GAUSS_CALLER_ADDRESS());
    return &outputFailure;
}

} // namespace

int composeReport(const Fault& fault, const char* programName, unsigned offset, char* out,
                  int capacity) {
    Composer c{out, capacity, 0};
    c.put("Exception ");
    c.put(fault.faultClass != nullptr ? fault.faultClass->name : Exception.name);
    c.put(" in module ");
    for (int i = 0; programName != nullptr && programName[i] != '\0' && i < ProgramNameLimit; ++i)
        c.put(programName[i]);
    c.put(" at ");
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    for (int shift = 28; shift >= 0; shift -= 4)
        c.put(hexDigits[(offset >> shift) & 0xF]);
    c.put(".\r\n");
    c.put(fault.message);
    int messageLength = 0;
    while (messageLength < FaultMessageCapacity && fault.message[messageLength] != '\0')
        ++messageLength;
    if (messageLength > 0 && fault.message[messageLength - 1] != '.') c.put('.');
    c.put("\r\n");
    return c.at;
}

namespace {

// The report's buffers have static storage, as the run's other stores do:
// the report runs at the depth where the fault arose, possibly with little
// stack left, and a run writes at most one report.
char programName[ProgramNameLimit + 1];
char report[ReportCapacity];

} // namespace

// The report runs at whatever depth the fault arose, which may be the
// deepest frame of a run (the elimination's): it takes no more stack than it
// must. The fault is not copied, frames are only entered where needed, and
// every buffer is static.
void fatalReport(const Fault& fault) {
    const Fault* inHand = &fault;

    // What the dialogue wrote must be out before the report, whatever the
    // device; if that fails, the failure is what gets reported.
    writeOutBuffer(consoleWriter);
    if (pendingIoError != 0) inHand = takeOutputFailure();

    // The report always names a module: when neither the system nor the name
    // the program was started under gives one, it is the program's own name.
    const char* module = programName;
    if (platform::programFileName(programName, sizeof programName) == 0) module = "gauss";
    const unsigned offset =
        static_cast<unsigned>((inHand->position - platform::imageBase()) & 0xFFFFFFFFu);

    // The file name comes in the console's code page already, and the rest
    // of the report is ASCII, the same bytes in every such page: the report
    // goes out as composed, with no second conversion.
    const int length = composeReport(*inHand, module, offset, report, ReportCapacity);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(report);

    // Two writes, their outcome not looked at: with no usable standard
    // error the report is lost and the exit status is still 1.
    const platform::Handle error = platform::standardHandle(platform::StdStream::Error);
    if (error != platform::InvalidHandle) {
        static constexpr std::uint8_t crlf[2] = {13, 10};
        (void)platform::writeBytes(error, bytes, length);
        (void)platform::writeBytes(error, crlf, 2);
    }

    close(consoleWriter);
    platform::exitProcess(1);
}

} // namespace gauss
