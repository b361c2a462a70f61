/*
 * Turns a failed modeller outcome into one text and sends it either to the suppressed-error list
 * or to a message box. ErrorMessage holds the whole path: it builds the text, picks the faulty
 * shapes to name, draws them through the installed highlight, shows the box and erases the
 * drawing. The highlight is one shared pair of functions, and reports go without a drawing until
 * Install has supplied them.
 */
#include "entities/object/ZVErrorMessage.h"

#include <string>

#include "services/ZVMessageBoxes.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"

namespace {

constexpr unsigned kOneFaultyEntity = 3049;
constexpr unsigned kTwoFaultyEntities = 3050;

ZVErrorHighlight& Highlight() {
    static ZVErrorHighlight highlight;
    return highlight;
}

}  // namespace

void ZVErrorHighlight::Install(ZVErrorHighlight highlight) {
    Highlight() = std::move(highlight);
}

const char* ZVModellerTypeName(const ZVModellerShape& shape) {
    switch (shape.GetKind()) {
        case ZVModellerShape::Kind::kVertex:
            return "vertex";
        case ZVModellerShape::Kind::kEdge:
            return "edge";
        case ZVModellerShape::Kind::kWire:
            return "wire";
        case ZVModellerShape::Kind::kFace:
            return "face";
        case ZVModellerShape::Kind::kShell:
            return "shell";
        case ZVModellerShape::Kind::kSolid:
        case ZVModellerShape::Kind::kCompound:
        case ZVModellerShape::Kind::kNull:
            break;
    }
    return "body";
}

void ErrorMessage(const ZVModellerOutcome& outcome, const char* operation, const ZVPartDoc* document) {
    if (outcome.ok()) return;
    const std::string name = operation != nullptr && *operation != '\0' ? operation : outcome.Operation();
    std::string text = name + "\n" + outcome.Message();
    // Suppression is tested before kNotShown, so an outcome with that number is still collected
    // while errors are suppressed.
    if (ZVSuppressErrors::ErrorsAreSuppressed()) {
        ZVSuppressErrors::AddErrorMessage(text, outcome.ErrorNumber());
        return;
    }
    if (outcome.ErrorNumber() == ZVModellerOutcome::kNotShown) return;

    std::vector<ZVModellerShape> faulty;
    // Two shapes are enough, as the texts below name one or two.
    for (const ZVModellerShape& shape : outcome.Faulty())
        if (!shape.IsNull() && faulty.size() < 2) faulty.push_back(shape);
    if (document == nullptr || faulty.empty()) {
        (void)ZVWinApp::DoMessageBox(text, ZVMB::OK | ZVMB::IconError);
        return;
    }
    const ZVErrorHighlight& highlight = Highlight();
    const long key = highlight.draw ? highlight.draw(*document, faulty) : 0;
    // A face and an edge give text 3050 with "face" and "edge"; a single face gives text 3049 with
    // "face".
    const std::string extra =
        faulty.size() == 2 ? ZVWinApp::FormatString(kTwoFaultyEntities, {ZVModellerTypeName(faulty[0]),
                                                                         ZVModellerTypeName(faulty[1])})
                           : ZVWinApp::FormatString(kOneFaultyEntity, {ZVModellerTypeName(faulty[0])});
    if (!extra.empty()) text += "\n\n" + extra;
    (void)ZVWinApp::DoMessageBox(text, ZVMB::OK | ZVMB::IconError);
    if (key != 0 && highlight.erase) highlight.erase(*document, key);
}
