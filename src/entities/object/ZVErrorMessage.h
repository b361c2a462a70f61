#pragma once
// How a failed modeller operation is told to the user: its name, a line break and the modeller's
// message, in an error box. While errors are suppressed the text is collected instead (with the
// outcome's number, ZVSuppressErrors); number 99999 is never shown. With a document, the faces, edges
// or other entities the modeller blames are drawn on top of the part in colour 66 while the box is
// open, and the text ends with a blank line and a line naming their types (texts 3049 and 3050).
#include <functional>
#include <vector>

#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

class ZVPartDoc;

// Does nothing for a successful outcome. `operation` names the failed call as the user sees it; when
// null or empty the outcome's own name is used.
void ErrorMessage(const ZVModellerOutcome& outcome, const char* operation, const ZVPartDoc* document);

// The type name of a modeller entity in the report: "body", "face", "edge", "vertex", "wire", "shell".
const char* ZVModellerTypeName(const ZVModellerShape& shape);

// How the report draws what it blames: the part document installs these (the floors below cannot
// reach its display). Draw returns the key of what it drew (0: nothing), Erase removes it again.
struct ZVErrorHighlight {
    std::function<long(const ZVPartDoc&, const std::vector<ZVModellerShape>&)> draw;
    std::function<void(const ZVPartDoc&, long)> erase;
    static void Install(ZVErrorHighlight highlight);
};
