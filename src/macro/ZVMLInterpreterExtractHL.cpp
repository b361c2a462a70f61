// ZVMLInterpreter's run: EXTRACTHL, the hidden-line extraction that the solids commands record.
#include "macro/ZVMLExtractHL.h"
#include "macro/detail/ZVMLInterpreterRun.h"

#include "entities/object/ZVEntity.h"

#include <string>
#include <vector>

namespace {

constexpr int kUnset = 255;

bool AttribInRange(int kind, int v) {
    if (v == kUnset) return true;
    switch (kind) {
        case 0:
            return v >= 0 && v <= 74;  // colour
        case 1:
            return v >= 0 && v <= 4;  // style
        case 2:
            return v >= 1 && v <= 15 && v % 2 == 1;  // width
        default:
            return v >= 1 && v <= 8;  // pen
    }
}

}  // namespace

// EXTRACTHL hidden, tangent, flatten, precise, resolution, "levels", attribs: the options (the curve
// resolution 10 to 80), the five groups' level number texts joined by ";" (an empty one the active
// level), and a DOUBLE array of 20 values: colour, style, width and pen of each group, 255 unset.
void ZVMLInterpreter::Run::DoExtractHL(std::string_view text) {
    ReadArgs(text, 7, 7);
    ZVMLExtractHLRequest request;
    request.hidden = Int(0) != 0;
    request.tangent = Int(1) != 0;
    request.flatten = Int(2) != 0;
    request.precise = Int(3) != 0;
    request.curveResolution = IntIn(4, 10, 80, "a curve resolution");
    const std::string levels = Text(5);
    std::size_t group = 0, from = 0;
    for (;;) {
        const std::size_t to = levels.find(';', from);
        if (group >= request.levels.size()) Fail(Which(5) + ": five level numbers expected");
        request.levels[group++] =
            levels.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (to == std::string::npos) break;
        from = to + 1;
    }
    if (group != request.levels.size()) Fail(Which(5) + ": five level numbers expected");
    const std::vector<double>& values = Doubles(6);
    if (values.size() != 20) Fail(Which(6) + ": 20 values expected, not " + std::to_string(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        const int k = static_cast<int>(i % 4);
        if (!(v >= 0 && v <= kUnset) || v != static_cast<double>(static_cast<int>(v)) ||
            !AttribInRange(k, static_cast<int>(v)))
            Fail(Which(6) + ": value " + std::to_string(i + 1) + " is no " +
                 (k == 0   ? "colour"
                  : k == 1 ? "line style"
                  : k == 2 ? "line width"
                           : "pen"));
        request.attribs[i / 4][k] = static_cast<int>(v);
    }
    if (!owner_.selected_)
        Fail(std::string(keyword_) + ": nothing was selected before it (GENSEL selects the solids)");
    ZVMLExtractHL* extract = ZVMLExtractHL::Get();
    if (!extract) Fail(std::string(keyword_) + " cannot run without the program's solids commands");
    std::vector<ZVEntity*> selection;
    for (auto it = owner_.selection_.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) selection.push_back(e);
    std::string reason;
    if (extract->Run(doc_, selection, request, reason) != 0)
        Fail(std::string(keyword_) + ": " + (reason.empty() ? "the extraction was refused" : reason));
}
