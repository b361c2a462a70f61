// ZVMLInterpreter's run: the summary texts and user-defined pairs of the part or of its design
// file, as the file-properties pages record them, applied through the pages' own models. Every
// text is read before anything is written, so that a refused statement changes nothing.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPropertyModels.h"
#include "entities/document/ZVPartDoc.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/storage/ZVDocProperties.h"

#include <cstring>
#include <limits>

namespace {

ZVPropertyModels::Mode ModeOf(const char* keyword) {
    const std::size_t n = std::strlen(keyword);
    return n >= 4 && std::strcmp(keyword + n - 4, "FILE") == 0 ? ZVPropertyModels::Mode::File
                                                                : ZVPropertyModels::Mode::Part;
}

}  // namespace

// SETSTDPROPPART or SETSTDPROPFILE followed by the nine texts.
void ZVMLInterpreter::Run::DoSetStdProp(std::string_view args) {
    constexpr std::size_t kCount = ZVDocProperties::kStandardCount;
    ReadArgs(args, kCount, kCount);
    const ZVPropertyModels::Mode mode = ModeOf(keyword_);
    if (mode == ZVPropertyModels::Mode::File && !doc_.GetParentDoc())
        Fail(std::string(keyword_) + ": the part is in no design file");
    ZVStandardPropertiesModel model(doc_, mode);
    for (std::size_t i = 0; i < kCount; ++i) {
        model.values.push_back(Text(i));
        if (!ZVPropertyModels::AcceptableText(model.values.back()))
            Fail(Which(i) + ": a property text holds a control character");
    }
    if (!model.Apply()) Fail(std::string(keyword_) + ": the properties could not be written");
}

// SETUSERPROPPART or SETUSERPROPFILE followed by name, value pairs; none empties the set.
void ZVMLInterpreter::Run::DoSetUserProp(std::string_view args) {
    ReadArgs(args, 0, std::numeric_limits<std::size_t>::max());
    if (args_.size() % 2 != 0)
        Fail(std::string(keyword_) + ": names and values come in pairs, the statement gives " +
             std::to_string(args_.size()) + " texts");
    const ZVPropertyModels::Mode mode = ModeOf(keyword_);
    if (mode == ZVPropertyModels::Mode::File && !doc_.GetParentDoc())
        Fail(std::string(keyword_) + ": the part is in no design file");
    ZVUserPropertiesModel model(doc_, mode);
    for (std::size_t i = 0; i < args_.size(); i += 2) {
        std::string name = Text(i);
        std::string value = Text(i + 1);
        for (std::size_t k : {i, i + 1})
            if (!ZVPropertyModels::AcceptableText(k == i ? name : value))
                Fail(Which(k) + ": a property text holds a control character");
        model.rows.emplace_back(std::move(name), std::move(value));
    }
    if (!model.Apply()) Fail(std::string(keyword_) + ": the properties could not be written");
}
