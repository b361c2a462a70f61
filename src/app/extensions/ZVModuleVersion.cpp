/*
 * Gets a module's version by calling a function it exports and splitting the returned text into
 * four numbers.
 */
#include "app/extensions/ZVModuleVersion.h"

#include "app/extensions/ZVSharedLibrary.h"
#include "base/ZVNumText.h"

ZVModuleVersion ZVModuleVersion::FromText(const std::string& text) {
    ZVModuleVersion v;
    v.found = true;
    v.text = text;
    int* const parts[] = {&v.major, &v.minor, &v.point, &v.build};
    std::size_t start = 0;
    for (int* part : parts) {
        if (start > text.size()) break;
        const std::size_t end = text.find_first_of(",.", start);
        const std::string piece =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        *part = int(zv::ParseInt(piece).value_or(0));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return v;
}

ZVModuleVersion ZVModuleVersion::Of(const ZVSharedLibrary& module) {
    using VersionFunction = const char* (*)();
    // Symbol gives null both for a library that is not loaded and for one without the export;
    // either way the result has `found` false.
    const auto tell = reinterpret_cast<VersionFunction>(module.Symbol(kEntryPoint));
    const char* text = tell != nullptr ? tell() : nullptr;
    return text != nullptr ? FromText(text) : ZVModuleVersion{};
}
