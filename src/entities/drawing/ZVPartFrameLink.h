#pragma once
// A part's window as its document sees it: the model frame (the viewports) or the layout frame
// (the sheet). The document keeps one of each, not owned, and asks them for their arrangement
// when the part is saved and gives it back when the part opens again (the frame-layout bytes of
// the part's record). The windows themselves are in src/ui; the document knows no window type.
#include <string>

class ZVArchive;

class ZVPartFrameLink {
public:
    virtual ~ZVPartFrameLink() = default;

    virtual bool IsLayoutFrame() const = 0;
    // Writes the frame's record into a storing archive, or reads it from a loading one and shows
    // what it says. A damaged record stops the reading quietly (the archive is then Failed());
    // what was read before stays shown.
    virtual void SerializeFrame(ZVArchive& ar) = 0;
    // The window title the document shows for the part (design file, part name, marks).
    virtual void SetFrameTitle(const std::string& title) = 0;
};
