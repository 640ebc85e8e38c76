// Takes apart the fatal report's three lines,
// "Exception <class> in module <file> at <8 hex digits>.\r\n<message>\r\n\r\n",
// so that a test can check each part (the offset only for its form).
#pragma once

#include <string>

namespace gauss::testing {

struct ReportParts {
    bool wellFormed = false;
    std::string faultClass;
    std::string module;
    std::string offset;  // eight digits 0-9, A-F
    std::string message; // the second line, period included
};

inline ReportParts parseReport(const std::string& err) {
    ReportParts parts;
    const std::string head = "Exception ";
    const std::string inModule = " in module ";
    const std::string at = " at ";
    if (err.rfind(head, 0) != 0) return parts;
    const std::size_t classEnd = err.find(inModule, head.size());
    const std::size_t lineEnd = err.find("\r\n");
    if (classEnd == std::string::npos || lineEnd == std::string::npos || classEnd > lineEnd)
        return parts;
    // The offset is the last 8 characters before ".\r\n" on the first line.
    if (lineEnd < classEnd + inModule.size() + at.size() + 9 || err[lineEnd - 1] != '.')
        return parts;
    const std::size_t offsetStart = lineEnd - 9;
    if (err.compare(offsetStart - at.size(), at.size(), at) != 0) return parts;
    parts.faultClass = err.substr(head.size(), classEnd - head.size());
    const std::size_t moduleStart = classEnd + inModule.size();
    parts.module = err.substr(moduleStart, offsetStart - at.size() - moduleStart);
    parts.offset = err.substr(offsetStart, 8);
    for (char c : parts.offset)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return parts;
    const std::size_t messageEnd = err.find("\r\n", lineEnd + 2);
    if (messageEnd == std::string::npos || err.substr(messageEnd) != "\r\n\r\n") return parts;
    parts.message = err.substr(lineEnd + 2, messageEnd - lineEnd - 2);
    parts.wellFormed = true;
    return parts;
}

// "<class>: <message>" of a well-formed report, else "not a report: " and
// the text, for comparing a whole report in one expectation.
inline std::string reportSummary(const std::string& err) {
    const ReportParts parts = parseReport(err);
    return parts.wellFormed ? parts.faultClass + ": " + parts.message : "not a report: " + err;
}

} // namespace gauss::testing
