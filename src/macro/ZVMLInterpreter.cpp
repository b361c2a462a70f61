#include "macro/ZVMLInterpreter.h"

#include <utility>

ZVMLInterpreter::ZVMLInterpreter(ZVPartDoc& doc) : doc_(doc) {}

ZVMLInterpreter::ZVMLInterpreter(ZVPartDoc& doc, Options options) : doc_(doc), options_(std::move(options)) {}

ZVMLInterpreter::~ZVMLInterpreter() = default;

ZVStatus ZVMLInterpreter::RunFile(const std::string& path) {
    errorFile_ = path;
    errorLine_ = 0;
    errorReason_ = "macro statements cannot be run yet";
    statements_ = 0;
    return ZVError{29, errorFile_ + ":0: " + errorReason_};
}

ZVStatus ZVMLInterpreter::RunText(std::string_view text, std::string_view name) {
    (void)text;
    errorFile_ = std::string(name);
    errorLine_ = 0;
    errorReason_ = "macro statements cannot be run yet";
    statements_ = 0;
    return ZVError{29, errorFile_ + ":0: " + errorReason_};
}
