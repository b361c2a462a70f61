/*
 * Answers a part's window requests through two stored callbacks, either of which may be empty, and
 * through ZVLayoutFrame::Create for the layout window.
 */
#include "ui/ZVPartFrameMaker.h"

#include "ui/ZVLayoutFrame.h"

#include <QApplication>
#include <QCursor>
#include <QMdiArea>

// The area is held by reference, so it must outlive the maker.
ZVPartFrameMaker::ZVPartFrameMaker(QMdiArea& area, Opener openPartFrame, SaveQuestion saveModified)
    : area_(area), open_(std::move(openPartFrame)), save_(std::move(saveModified)) {}

void ZVPartFrameMaker::OpenPartFrame(ZVPartDoc& part) {
    if (open_) open_(part);
}

ZVPartFrameLink* ZVPartFrameMaker::CreateLayoutFrame(ZVPartDoc& part) {
    return ZVLayoutFrame::Create(part, area_);
}

bool ZVPartFrameMaker::SaveModified(ZVPartDoc& part) {
    return save_ ? save_(part) : true;
}

void ZVPartFrameMaker::BeginWaitCursor() {
    // Qt stacks override cursors: each call needs its own EndWaitCursor, or the wait cursor stays.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void ZVPartFrameMaker::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}
