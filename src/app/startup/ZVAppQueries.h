#pragma once
// Questions about the whole application that need the documents: whether any part is open, and
// whether a picked location may carry a dimension under the associativity mode.
class ZVDFDocTemplate;
class ZVLocation;

class ZVAppQueries {
public:
    // True when a design file of `docs` (null: the frame's, none without a frame) has an open part.
    static bool ArePartsOpen(const ZVDFDocTemplate* docs = nullptr);
    // True for no location, and for a plain (not associative) location unless dimensions may be
    // free (ZVWinApp::s_nDimAssociativity 2).
    static bool IsBadLocation(const ZVLocation* location);
};
