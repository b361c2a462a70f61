#pragma once
// A drawing sheet while it prints: the sheet prints without its border and without the mark of its
// active drawing view, and whatever printing changes in the part is undone when it ends. The scope
// opens a change scope on the part's store that is never kept; at its end the border and the active
// view's mark come back and the changes are rejected, so the part is as it was, whatever the print
// did or however it ended.
#include "entities/object/zv_experiment.h"

class ZVDocumentContext;
class ZVDrawInst;
class ZVLayout;

class ZVLayoutPrint {
public:
    // `layout` may be null (nothing to prepare: the scope only guards the part).
    ZVLayoutPrint(ZVDocumentContext* doc, ZVLayout* layout);
    ~ZVLayoutPrint();
    ZVLayoutPrint(const ZVLayoutPrint&) = delete;
    ZVLayoutPrint& operator=(const ZVLayoutPrint&) = delete;

    bool BorderWasOn() const { return borderWasOn_; }

private:
    // Shows the active view as active again: after the changes were rejected (members go in
    // the reverse order of their declaration).
    struct ActiveAgain {
        const ZVDrawInst* inst = nullptr;
        ~ActiveAgain();
    };
    ActiveAgain active_;
    zv_experiment change_;
    ZVLayout* layout_;
    bool borderWasOn_ = false;
};
