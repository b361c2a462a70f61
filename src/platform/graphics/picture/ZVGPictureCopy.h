#pragma once
// The copy of a view for other programs: what a view's copy command puts on the clipboard, or
// writes to a metafile. The view (CHoopsView::CopyClipBoard) builds its scene for the copy (its
// model included, its render settings applied) and hands it here with its camera and size.
//
// The copy shows the middle of the view: `halfWidth` and `halfHeight` are half the width and
// height of the part to copy in the view's window units (1 is the whole view, measured from its
// centre); a margin of one pixel on each side is added, and a half size under half a pixel
// becomes half a pixel. `turn` turns the camera about its target first: 1 orbits it by 180
// degrees over the top (the picture upside down, seen from behind), 2 by 180 degrees about the
// up direction (seen from behind, mirrored left to right). Without `keepColours` everything is
// drawn black, whatever colours the scene sets.
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGKey.h"

#include <QString>

class ZVGraphicsDB;

struct ZVGCopyRequest {
    ZVGKey scene = kZVGNoKey;  // the subtree to copy
    ZVGCamera camera;          // the view's camera
    int viewWidth = 0;         // the view's size in pixels
    int viewHeight = 0;
    float halfWidth = 1.0f;
    float halfHeight = 1.0f;
    int turn = 0;  // 0 as seen, 1 over the top, 2 about the up direction
    bool keepColours = true;
};

class ZVGPictureCopy {
public:
    // The camera and picture size in pixels of the copy; false for a view of no size, a scene
    // that is no segment or a camera that sees nothing.
    static bool Frame(const ZVGCopyRequest& request, ZVGCamera& camera, int& width, int& height);
    // Puts the copy on the system clipboard as SVG ("image/svg+xml") and as a picture (offered
    // as PNG), replacing what was there. Needs a QGuiApplication. False when nothing was drawn;
    // the clipboard is then left as it was.
    static bool CopyToClipboard(ZVGraphicsDB& db, const ZVGCopyRequest& request);
    // Writes the copy to `path`: a placeable Windows metafile when the extension is ".wmf" in any
    // case, else an enhanced metafile. False when nothing was written.
    static bool CopyToFile(ZVGraphicsDB& db, const ZVGCopyRequest& request, const QString& path);
};
