#pragma once
// The part windows' own pictures: the cursor over a part view (494), the tab icons of the level
// tree (496) and of the part-reference tree (498), and the part's crosshair made a cursor. The
// pictures are drawings of our own; they need the QApplication.
#include <QCursor>
#include <QIcon>

struct ZVCrosshairCursor;

class ZVPartViewImages {
public:
    static constexpr unsigned kViewCursor = 494, kLevelTabIcon = 496, kPartRefTabIcon = 498;
    static constexpr int kIconSize = 16;

    // The cursor a part view shows when the part has no cursor of its own: a thin cross with an
    // open middle, black with a white edge, its hot spot on the middle pixel. Made once.
    static const QCursor& ViewCursor();
    // The tab icon of an id (16 x 16); a null icon for another id.
    static QIcon TabIcon(unsigned id);
    // The part's crosshair as a cursor: the same pixels, the hot spot on the crossing.
    static QCursor FromCrosshair(const ZVCrosshairCursor& cross);
};
