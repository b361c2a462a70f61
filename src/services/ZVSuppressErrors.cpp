#include "services/ZVSuppressErrors.h"

namespace {
int g_count = 0;
int g_lastError = 0;
std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}
}  // namespace

ZVSuppressErrors::ZVSuppressErrors() {
    ++g_count;
}
ZVSuppressErrors::~ZVSuppressErrors() {
    --g_count;
}
bool ZVSuppressErrors::Active() {
    return g_count > 0;
}

void ZVSuppressErrors::AddErrorMessage(const std::string& text, int code) {
    Messages().push_back(text);
    if (code != 0) g_lastError = code;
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
