#pragma once
// The user indices of the program's segments: small numbers that carry display state from the
// code that builds a segment to the drawing callbacks, which read them back as net values of the
// segment being drawn. The numbers are fixed; stored pictures and add-ins rely on them.
namespace ZVUserIndex {

enum : int {
    kViewDispView = 0,        // display view of the view whose scene is drawn; -1 none
    kEntityDispView = 1,      // display view a view-dependent entity belongs to; 0 not view dependent
    kRenderMode = 2,          // render mode of the view
    kRenderSelected = 3,      // 1: the solid is chosen for rendering while prompting to select
    kTangentEdges = 4,        // draw smooth edges in hidden-line modes
    kThreadRenderMode = 5,    // thread render mode of the view
    kLightMarkers = 6,        // light markers shown (on the model segment)
    kGridSpacingX = 7,        // float
    kGridSpacingY = 8,        // float
    kTextWidth = 9,           // float; 9-14 and 16 hold the text layout values
    kTextHeight = 10,         // float
    kNotPrinted = 15,         // 1 on a note that is not printed
    kPartRefColor = 17,       // 17-20: colour, pen, style and width overrides of a part reference
    kPartRefPen = 18,
    kPartRefStyle = 19,
    kPartRefWidth = 20,
    kColor = 21,              // entity colour + 1; 0 none
    kPen = 22,                // 1-8
    kStyle = 23,              // 0-4
    kWidth = 24,              // odd 1-15
    kSolidFaces = 25,         // 1 on the "faces" child of a solid face
    kDrawInstKey = 26,        // not 0 inside the hidden-line data of a drawing instance
    kHiddenLineOutput = 27,
    kReferenceDisplay = 28,
    kFacetChild = 29,         // 1 on the facet child "f" of curves
    kClipHalfWidth = 30,      // float
    kClipHalfHeight = 31,     // float
    kCPlaneDepth = 32,        // float; unset when 0
    kOutputKind = 33,         // see below
    kRgb = 34,                // 0x00BBGGRR, when the colour has an explicit value
    kFaceEdgeCountA = 36,
    kFaceEdgeCountB = 37,
    kFaceEdgeList = 38,       // three values per listed edge from here on
};

// Values of kOutputKind.
enum : int {
    kOutputScreen = 0,
    kOutputPrint = 1,          // printing or metafile output
    kOutputSelection = 3,
    kOutputFitting = 4,
    kOutputFittingExact = 5,
    kOutputNoInstanceContent = 6,
};

}  // namespace ZVUserIndex
