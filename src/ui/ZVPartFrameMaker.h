#pragma once
// The application's maker of part windows (ZVDocFrameMaker) in the main window's workspace: the
// layout window is ours; the model window is opened as opening the part from its design file does,
// and the save question before a part's window closes is the document manager's, both given by
// whoever sets the maker up. The wait cursor is Qt's override cursor.
#include "entities/drawing/ZVPartFrameLink.h"

#include <functional>

class QMdiArea;

class ZVPartFrameMaker : public ZVDocFrameMaker {
public:
    using Opener = std::function<void(ZVPartDoc&)>;
    using SaveQuestion = std::function<bool(ZVPartDoc&)>;
    // Null functions: no model window is opened, and closing asks nothing.
    ZVPartFrameMaker(QMdiArea& area, Opener openPartFrame, SaveQuestion saveModified);

    void OpenPartFrame(ZVPartDoc& part) override;
    ZVPartFrameLink* CreateLayoutFrame(ZVPartDoc& part) override;
    bool SaveModified(ZVPartDoc& part) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    QMdiArea& area_;
    Opener open_;
    SaveQuestion save_;
};
