#pragma once
// The rules of the drawing-view sheet, apart from its window: the rows of its view list, which
// controls the rendering enables, the thread-rendering list's index, and what the sheet's values
// make of a new view or change in an existing one.
#include <optional>
#include <string>
#include <vector>

class ZVDrawInst;
class ZVPartDoc;

namespace ZVInstSheetRules {

// One row of the view list: its text ("<number>  <name>") and the display view it stands for.
struct ViewRow {
    std::string text;
    std::string name;
    unsigned number = 0;
};
// The eight standard views, then the part's own display views in the database's order.
std::vector<ViewRow> ViewRows(const ZVPartDoc& doc);

// Which of the rendering's companions are enabled: thread rendering for renderings above 1,
// tangent lines for the hidden-line renderings 2 and 3 only.
struct Enabled {
    bool threadRendering = false;
    bool tangentLines = false;
};
Enabled RenderingRule(int rendering);

// The thread-rendering list shows "none" (255) first, then the modes 0-4.
int ThreadIndexOf(int threadRendering);
int ThreadRenderingOf(int index);

// What the general and hidden-line pages hold.
struct Values {
    std::string name;
    std::optional<unsigned> view;  // the chosen display view; none chosen leaves the view alone
    double rotationDegrees = 0.0;
    double scale = 1.0;
    bool includeAll = false;
    bool drawBorder = false;
    bool tangentLines = true;
    int rendering = 0;
    int threadIndex = 0;
    bool preciseDisplay = false;
    bool preciseOutput = false;
    int curveResolution = 24;
};
// The values an existing view shows (no view chosen).
Values ValuesOf(const ZVDrawInst& inst);
// A new view from the values: looking along the chosen display view, turned, at the scale, every
// top level of the part shown. Null without a chosen view the part has, or for a scale that is not
// a finite number above 0.
ZVDrawInst* CreateDrawInst(ZVPartDoc& doc, const Values& values);
// OK on an existing view's sheet. A chosen view turns the view (its centre kept), after the user
// agreed (`deleteTagged`) to lose its tagged entities when it has any; false, with nothing
// changed, when the user did not. The other values are set as they differ.
bool Apply(ZVDrawInst& inst, const Values& values, bool deleteTagged);

}  // namespace ZVInstSheetRules
