#pragma once
// Whether a print server took the job just handed to it. Qt passes a finished page to a CUPS queue
// and does not look at the answer, so a queue that refuses jobs, or one removed since it was chosen,
// would pass for printed. The CUPS library Qt used keeps the status of its last request on this
// thread; reading it right after the painter ends tells the job's fate.
#include <optional>
#include <string>

class QPrinter;

namespace ZVPrintJobStatus {

// The reason the server gave when the job was refused; nothing when it took the job, when the
// printer is not a CUPS queue (a PDF file), or when no CUPS library is in use in this process.
std::optional<std::string> Refused(const QPrinter& printer);

// The same test on an IPP status and its text, as the library reports them (0x0000-0x00FF succeed).
std::optional<std::string> RefusedBy(int status, const char* text);

}  // namespace ZVPrintJobStatus
