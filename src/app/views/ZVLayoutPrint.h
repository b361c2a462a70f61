#pragma once
// A drawing sheet while it prints: the sheet prints without its border and without the mark of its
// active drawing view, and whatever printing changes in the part is undone when it ends. The scope
// opens a change scope on the part's store that is never kept; at its end the border and the active
// view's mark come back and the changes are rejected, so the part is as it was, whatever the print
// did or however it ended.
//
// With hidden lines extracted, the views that show hidden lines put them on the sheet as plain
// geometry for the print (their own drawing is left out of it), after the cutting-plane lines and
// section views were unlinked so that nothing is cut again meanwhile. The views and solids that show
// faces are sorted for the printer: the shaded ones print their faces in the faces' picture with
// their lines cut where faces hide them, the hidden-line ones print only their lines, hidden where
// their faces cover them. Every mark comes off at the end and what a segment held before comes back.
#include "entities/object/zv_experiment.h"

#include <optional>
#include <string>
#include <vector>

class ZVDocumentContext;
class ZVDrawInst;
class ZVEntity;
class ZVLayout;

class ZVLayoutPrint {
public:
    struct Steps {
        bool extractHiddenLines = false;  // the print configuration's ExtractHLR
        bool fastPrint = false;           // FastPrint: faces go as a picture under the lines
        bool vectorsOnly = false;         // the view refuses the faces' picture (a transparent solid)
        int renderMode = 0;               // the view's render mode, for what inherits it
    };
    // `layout` may be null (nothing to prepare: the scope only guards the part).
    ZVLayoutPrint(ZVDocumentContext* doc, ZVLayout* layout) : ZVLayoutPrint(doc, layout, Steps{}) {}
    ZVLayoutPrint(ZVDocumentContext* doc, ZVLayout* layout, const Steps& steps);
    ~ZVLayoutPrint();
    ZVLayoutPrint(const ZVLayoutPrint&) = delete;
    ZVLayoutPrint& operator=(const ZVLayoutPrint&) = delete;

    bool BorderWasOn() const { return borderWasOn_; }
    // Whether faces go into a picture under the lines (FastPrint, and the view allows it).
    bool ImagePrint() const { return imagePrint_; }
    const std::vector<const ZVEntity*>& ShadedSet() const { return shaded_; }
    const std::vector<const ZVEntity*>& HiddenLineSet() const { return hiddenLine_; }
    const std::vector<const ZVDrawInst*>& Modelized() const { return modelized_; }

    // Which set an object of the sheet prints in by the view's render mode: 1 shaded, 2 hidden-line,
    // 0 neither.
    static int Classify(const ZVEntity* e, int renderMode);

private:
    // Shows the active view as active again: after the changes were rejected (members go in
    // the reverse order of their declaration).
    struct ActiveAgain {
        const ZVDrawInst* inst = nullptr;
        ~ActiveAgain();
    };
    // The attributes a print mark changes on a segment, as the segment held them.
    struct Saved {
        long segment = 0;
        std::optional<std::string> hiddenSurfaces, hsra, hlro;
        std::optional<bool> faces;
        std::optional<long long> outputKind;
    };
    void ExtractHiddenLines(ZVLayout& layout);
    void Mark(const Steps& steps);
    static Saved Save(long segment);
    static void Restore(const Saved& saved);

    // The sheet's views finish computing their hidden lines first, so that the page shows them as
    // they are now; taken in before the change scope opens, they stay after the print.
    struct LinesReady {
        explicit LinesReady(const ZVLayout* layout);
    };
    ActiveAgain active_;
    LinesReady ready_;
    zv_experiment change_;
    ZVLayout* layout_;
    bool borderWasOn_ = false;
    bool imagePrint_ = false;
    std::vector<const ZVEntity*> shaded_, hiddenLine_;
    std::vector<const ZVDrawInst*> modelized_;
    std::vector<Saved> saved_;
};
