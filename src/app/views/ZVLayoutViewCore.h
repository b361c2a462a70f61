#pragma once
// The layout view without its window: the part view that shows one drawing layout (a sheet) from
// straight above. It keeps the sheet's segment in its scene as the view's model, and writes its
// camera into the part's frame record; a record read back always looks straight down on the
// sheet. The Qt window is ZVLayoutView (src/ui).
#include "app/views/ZVPartViewCore.h"

class ZVArchive;
class ZVLayout;

class ZVLayoutViewCore : public ZVPartViewCore {
public:
    // The view joins its part's views, and leaves them as it goes (unless the part went first).
    ZVLayoutViewCore(ZVPartDoc* document, ZVMainFrameCore* frame);
    ~ZVLayoutViewCore() override;

    // Sets up the view object's segments for a sheet (after SetHView): no display view, the
    // grid in the scene in place of the part's model, a camera looking down from (0, 0, 5).
    void InitialUpdate();
    // The sheet shown (null: none). Without a view object only the layout is kept; the same
    // layout again does nothing; another one replaces the old one in the scene.
    void SetLayout(ZVLayout* layout);
    ZVLayout* GetLayout() const { return layout_; }
    // Puts the layout's segment into the scene and makes it the view's model; nothing without a
    // layout, a view object or a segment of the layout.
    void ShowLayout();
    // Takes the sheet out of the scene (the window goes).
    void RemoveLayout();

    // The view's record in the part's frame arrangement: the camera as eleven float32 values
    // (position, target, up, field width and height). Reading forces the camera to look straight
    // down on the sheet at the stored target (up (0, 1, 0), orthographic). A damaged record
    // (short, non-finite, a field that is not positive, the eye on the target) is refused: false,
    // and the view keeps its camera.
    void WriteRecord(ZVArchive& ar) const;
    bool ReadRecord(ZVArchive& ar);

    // Silhouette edges on or off: the whole sheet is drawn again.
    void SetSilhouette(bool on) override;

private:
    void Unshow();
    ZVLayout* layout_ = nullptr;
    long includeKey_ = 0;  // the layout's include in the scene, 0 while not shown
};
