/*
 * Keeps a count of live suppressing scopes and, independently of it, a list of collected reports
 * with the last non-zero code. Adding a report does not look at the count, so callers test for
 * suppression themselves.
 */
#include "services/ZVSuppressErrors.h"

namespace {
int g_count = 0;
int g_lastError = 0;
std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}
}  // namespace

ZVSuppressErrors::ZVSuppressErrors(bool suppress) : suppress_(suppress) {
    if (suppress_) ++g_count;
}
ZVSuppressErrors::~ZVSuppressErrors() {
    if (suppress_) --g_count;
}
bool ZVSuppressErrors::ErrorsAreSuppressed() {
    return g_count > 0;
}

void ZVSuppressErrors::AddErrorMessage(const std::string& text, int code) {
    Messages().push_back(text);
    // Code 0 keeps the earlier one: after reports with codes 5 and 0, GetLast gives the second
    // text with code 5.
    if (code != 0) g_lastError = code;
}

int ZVSuppressErrors::GetLast(std::string& text) {
    if (!Messages().empty()) text = Messages().back();
    return g_lastError;
}

void ZVSuppressErrors::GetAll(std::vector<std::string>& out) {
    out.insert(out.end(), Messages().begin(), Messages().end());
}

void ZVSuppressErrors::ClearErrors() {
    Messages().clear();
    g_lastError = 0;
}

std::vector<std::string> ZVSuppressErrors::TakeMessages() {
    std::vector<std::string> out;
    out.swap(Messages());
    g_lastError = 0;
    return out;
}

int ZVSuppressErrors::LastError() {
    return g_lastError;
}
