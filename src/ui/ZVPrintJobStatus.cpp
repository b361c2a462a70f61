/*
 * Finds out whether CUPS refused the last job by looking up its status functions at run time, so
 * the program need not link to the library.
 */
#include "ui/ZVPrintJobStatus.h"

#include <QPrinter>

#include <dlfcn.h>

#include <cstdio>

namespace ZVPrintJobStatus {

std::optional<std::string> RefusedBy(int status, const char* text) {
    if (status >= 0 && status <= 0x00FF) return std::nullopt;
    char code[16];
    // The mask keeps four digits: -1 without a text reads "status 0xFFFF".
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(status) & 0xFFFFu);
    std::string reason = "the print server did not take the job (";
    reason += text && *text ? std::string(text) : std::string("status ") + code;
    reason += ")";
    return reason;
}

std::optional<std::string> Refused(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::NativeFormat) return std::nullopt;
    // Only the library Qt's print support already loaded: its status is the one of the job.
    void* cups = ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!cups) return std::nullopt;
    using LastError = int (*)();
    using LastErrorString = const char* (*)();
    const auto lastError = reinterpret_cast<LastError>(::dlsym(cups, "cupsLastError"));
    const auto lastText = reinterpret_cast<LastErrorString>(::dlsym(cups, "cupsLastErrorString"));
    std::optional<std::string> refused;
    // RefusedBy copies the text into its own string, so the result stays valid after the handle is
    // closed. That close balances dlopen, which counts a reference even with RTLD_NOLOAD.
    if (lastError) refused = RefusedBy(lastError(), lastText ? lastText() : nullptr);
    ::dlclose(cups);
    return refused;
}

}  // namespace ZVPrintJobStatus
