#pragma once
// The two image lists that start-up makes for the trees of the program: the level states (images
// of 16 pixels: 0 displayed and selectable, 1 displayed only, 2 hidden, and the active-level mark,
// which is overlay image 1) and the part-tree marks (four node marks: a design file, an open part,
// a stored part, a layout; and, as overlay image 1, the mark of the active part or layout), and
// the part-reference states (0 shown, 1 hidden, 2 suppressed, 3 gone, 5 the part; overlay image 1,
// at 4, marks the reference edited in context). The pictures are drawings of our own.
#include <QPixmap>

#include <vector>

class ZVImageLists {
public:
    static constexpr int kImageSize = 16;

    struct List {
        std::vector<QPixmap> images;
        int overlay1 = -1;  // the image drawn over another as overlay 1
    };

    // Makes both lists (again); needs the QApplication.
    static void Create();
    static void Release();
    static const List& LevelStates();
    static const List& NodeMarks();
    static const List& PartRefStates();
    // `image` of `list` with its overlay 1 drawn over it; an empty picture for an index past the end.
    static QPixmap WithOverlay(const List& list, int image);
};
