#pragma once
// Temporary display: the markers, lines, arrows, polylines and meshes a command shows while it
// prompts. Each object owns the graphics keys of what it drew (through the part document's
// primitives, ZVPartDoc::DrawLine and its siblings) and erases it when it is destroyed, so a
// command that ends by escape or by an exception leaves nothing behind. The documents are kept,
// not owned: a temporary object must not outlive its document.
//
// The arrays keep their items' values and keys side by side. Index rules shared by the arrays:
// Change* takes -1 as the last item and ignores any other index outside the array; Insert appends
// for an index past the end and inserts at 0 for a negative one; Remove never removes the only
// item (0 for it and for a negative index; an index past the end means the last) and returns the
// index removed; Pop returns 1 while items remain, else 0; Get* answer -1 outside the array.
#include "core/ZVCoord.h"

#include <vector>

class ZVPartDoc;

// One line or arrow. An arrow ("vector") is one unit long from its start towards its end, with
// three barbs meeting the shaft at 0.75, whatever the distance between the two points.
class ZVTempLine {
public:
    ZVTempLine() = default;
    // Draws at once, as a vector or a line.
    ZVTempLine(const ZVPartDoc* doc, const ZVCoord& start, const ZVCoord& end, bool vector = false,
               unsigned char style = 1, int colour = 1, unsigned char width = 1, bool update = true,
               int quickMoves = 0);
    // A copy draws its own item (see operator=); two objects never share a key.
    ZVTempLine(const ZVTempLine& other);
    // Erases this drawing and takes the source's values; when the source has a document, draws the
    // source's line or vector anew (no update, no quick moves).
    ZVTempLine& operator=(const ZVTempLine& other);
    virtual ~ZVTempLine();  // erases with update

    // Erase the old drawing, keep the new values, draw (a null document draws nothing).
    void DrawLine(const ZVPartDoc* doc, const ZVCoord& start, const ZVCoord& end, unsigned char style = 1,
                  int colour = 1, unsigned char width = 1, bool update = true, int quickMoves = 0);
    void DrawVector(const ZVPartDoc* doc, const ZVCoord& start, const ZVCoord& end, unsigned char style = 1,
                    int colour = 1, unsigned char width = 1, bool update = true, int quickMoves = 0);
    void EraseLine(bool update);

    // Accessors: they read or write one value and draw nothing.
    int GetColor() const { return colour_; }
    void SetColor(int colour) { colour_ = colour; }
    unsigned char GetStyle() const { return style_; }
    void SetStyle(unsigned char style) { style_ = style; }
    unsigned char GetWidth() const { return width_; }
    void SetWidth(unsigned char width) { width_ = width; }
    long GetHID() const { return key_; }
    void SetHID(long key) { key_ = key; }
    const ZVCoord& GetStart() const { return start_; }
    const ZVCoord& GetEnd() const { return end_; }
    void SetLineCoords(const ZVCoord& start, const ZVCoord& end) {
        start_ = start;
        end_ = end;
    }
    bool GetArrowhead() const { return vector_; }
    void SetArrowhead(bool vector) { vector_ = vector; }
    const ZVPartDoc* GetDoc() const { return doc_; }

    // The eight points of the arrow from start towards end (active space), as DrawVector draws them.
    static std::vector<ZVCoord> VectorPoints(const ZVCoord& start, const ZVCoord& end);

private:
    const ZVPartDoc* doc_ = nullptr;
    unsigned char style_ = 1;
    int colour_ = 1;
    unsigned char width_ = 1;
    ZVCoord start_, end_;
    long key_ = 0;
    bool vector_ = false;
};

class ZVTempLineArray {
public:
    ZVTempLineArray() = default;
    explicit ZVTempLineArray(const ZVPartDoc* doc, bool arrowhead = false)
        : doc_(doc), arrowhead_(arrowhead) {}
    ~ZVTempLineArray() { Clear(); }
    ZVTempLineArray(const ZVTempLineArray&) = delete;
    ZVTempLineArray& operator=(const ZVTempLineArray&) = delete;

    void SetDoc(const ZVPartDoc* doc) { doc_ = doc; }
    int Count() const { return static_cast<int>(lines_.size()); }
    bool GetArrowhead() const { return arrowhead_; }
    void SetArrowhead(bool arrowhead) { arrowhead_ = arrowhead; }

    // Draws and appends (a vector when the arrowhead flag is set). The new line is drawn without
    // quick moves and the views are redrawn, whatever the last two arguments say.
    void Push(const ZVCoord& start, const ZVCoord& end, unsigned char style = 1, int colour = 1,
              unsigned char width = 1, bool update = true, int quickMoves = 0);
    int Pop(bool update = true);
    void ChangeLine(int index, int colour, unsigned char style, unsigned char width, bool update = true);
    void Insert(int index, const ZVCoord& start, const ZVCoord& end, unsigned char style = 1, int colour = 1,
                unsigned char width = 1, bool update = true, int quickMoves = 0);
    int Remove(int index, bool update = true);
    [[nodiscard]] int GetLineCoords(int index, ZVCoord& start, ZVCoord& end) const;
    long GetKey(int index) const { return index >= 0 && index < Count() ? keys_[index] : 0; }
    void Clear();

private:
    struct Line {
        ZVCoord start, end;
        unsigned char style;
        int colour;
        unsigned char width;
    };
    long Draw(const Line& line, bool update, int quickMoves) const;

    const ZVPartDoc* doc_ = nullptr;
    std::vector<Line> lines_;
    std::vector<long> keys_;
    bool arrowhead_ = false;
};

// One marker in colour index 68; erased (with update) when destroyed. A command that shows its
// marker at one point after another keeps one object and moves it: the marker's segment and
// attributes stay, only its point is replaced.
class ZVTempMarker {
public:
    ZVTempMarker(const ZVPartDoc* doc, const ZVCoord& point, int symbol);
    // Shows nothing before the first MoveTo.
    ZVTempMarker(const ZVPartDoc* doc, int symbol) : doc_(doc), symbol_(symbol) {}
    ~ZVTempMarker();
    ZVTempMarker(const ZVTempMarker&) = delete;
    ZVTempMarker& operator=(const ZVTempMarker&) = delete;
    long GetHID() const { return key_; }

    // Shows the marker at `point` (active space) and redraws the views, unless it is shown there.
    void MoveTo(const ZVCoord& point);
    // Takes the marker out of view and redraws the views; its segment waits for the next MoveTo.
    void Hide();

private:
    const ZVPartDoc* doc_;
    long key_ = 0;
    long markerKey_ = 0;  // the marker in the segment, once a move put it there
    int symbol_ = 1;
    ZVCoord shownAt_;  // display space
    bool shown_ = false;
};

// Markers always redraw the views when they are drawn or erased.
class ZVTempMarkerArray {
public:
    explicit ZVTempMarkerArray(const ZVPartDoc* doc) : doc_(doc) {}
    ~ZVTempMarkerArray() { Clear(); }
    ZVTempMarkerArray(const ZVTempMarkerArray&) = delete;
    ZVTempMarkerArray& operator=(const ZVTempMarkerArray&) = delete;

    int Count() const { return static_cast<int>(points_.size()); }
    void Clear();
    void Push(const ZVCoord& point, int symbol = 1, unsigned long colour = 0xFFFFFFFFul);
    int Pop();
    void ChangeMarker(int symbol, unsigned long colour, int index = -1);
    // Puts the marker at `point` as given (display space, no conversion); no redraw.
    void MoveMarker(int index, const ZVCoord& point);
    void Insert(int index, const ZVCoord& point, int symbol = 1, unsigned long colour = 0xFFFFFFFFul);
    int Remove(int index);
    // -1 (and the origin) outside the array.
    [[nodiscard]] int GetMarkerCoord(int index, ZVCoord& point) const;
    // -1 when either index is outside the array, -3 when they are equal, else 0.
    int SwapMarkerByIdx(int i, int j);
    long GetKey(int index) const { return index >= 0 && index < Count() ? keys_[index] : 0; }

private:
    const ZVPartDoc* doc_;
    std::vector<ZVCoord> points_;
    std::vector<long> keys_;
};

// A mesh of rows x columns points (row by row) in the model segment, in colour index 68; with
// `quads` its quadrilateral edges show, with `markers` its vertices. A point count that does not
// match, or fewer than two rows or columns, draws nothing.
class ZVTempMesh {
public:
    ZVTempMesh(const ZVPartDoc* doc, const std::vector<ZVCoord>& points, int rows, int columns, bool quads,
               bool markers);
    ~ZVTempMesh();  // deletes the subsegment and redraws
    ZVTempMesh(const ZVTempMesh&) = delete;
    ZVTempMesh& operator=(const ZVTempMesh&) = delete;
    long GetHID() const { return key_; }

private:
    const ZVPartDoc* doc_;
    long key_ = 0;
};

class ZVTempPolyline {
public:
    explicit ZVTempPolyline(const ZVPartDoc* doc = nullptr) : doc_(doc) {}
    // Drawn at once (update, no quick moves).
    ZVTempPolyline(const ZVPartDoc* doc, const std::vector<ZVCoord>& points, unsigned char style = 1,
                   int colour = 67, unsigned char width = 1);
    // Copies and assignment take document, attributes and points and, with a document, draw a
    // polyline of their own (update, no quick moves).
    ZVTempPolyline(const ZVTempPolyline& other);
    ZVTempPolyline& operator=(const ZVTempPolyline& other);
    virtual ~ZVTempPolyline();  // erases with update

    // Erases the old drawing (no update), keeps the new values and draws (nothing for a null document).
    void DrawPolyline(const ZVPartDoc* doc, const std::vector<ZVCoord>& points, unsigned char style = 1,
                      int colour = 67, unsigned char width = 1);
    void ErasePolyline(bool update);
    // With its own document: the same subsegment gets the current points and attributes. With any
    // other (also null): erased and drawn anew with quick moves in its own document, taking the
    // given one only when it has none. Redraws when asked.
    void RefreshDisplay(const ZVPartDoc* doc, bool update);
    void RefreshDisplay(bool update) { RefreshDisplay(doc_, update); }
    // Replaces a stored point below the count; nothing is redrawn until RefreshDisplay.
    void SetCoord(unsigned index, const ZVCoord& point);

    int GetColor() const { return colour_; }
    void SetColor(int colour) { colour_ = colour; }
    unsigned char GetStyle() const { return style_; }
    void SetStyle(unsigned char style) { style_ = style; }
    unsigned char GetWidth() const { return width_; }
    void SetWidth(unsigned char width) { width_ = width; }
    long GetHID() const { return key_; }
    void SetHID(long key) { key_ = key; }
    const std::vector<ZVCoord>& GetPolyCoord() const { return points_; }
    void SetPolyCoord(const std::vector<ZVCoord>& points) { points_ = points; }
    const ZVPartDoc* GetDoc() const { return doc_; }

private:
    const ZVPartDoc* doc_ = nullptr;
    unsigned char style_ = 1;
    int colour_ = 67;
    unsigned char width_ = 1;
    std::vector<ZVCoord> points_;
    long key_ = 0;
};

class ZVTempPolylineArray {
public:
    ZVTempPolylineArray() = default;
    explicit ZVTempPolylineArray(const ZVPartDoc* doc) : doc_(doc) {}
    ~ZVTempPolylineArray() { Clear(); }
    ZVTempPolylineArray(const ZVTempPolylineArray&) = delete;
    ZVTempPolylineArray& operator=(const ZVTempPolylineArray&) = delete;

    void SetDoc(const ZVPartDoc* doc) { doc_ = doc; }
    int Count() const { return static_cast<int>(polylines_.size()); }
    void Clear();
    void Push(const std::vector<ZVCoord>& points, unsigned char style = 1, int colour = 67,
              unsigned char width = 1, bool update = true, int quickMoves = 0);
    int Pop(bool update = true);
    void ChangePolyline(int index, int colour, unsigned char style, unsigned char width, bool update = true);
    void Insert(int index, const std::vector<ZVCoord>& points, unsigned char style = 1, int colour = 67,
                unsigned char width = 1, bool update = true, int quickMoves = 0);
    int Remove(int index, bool update = true);
    [[nodiscard]] int GetPolylineCoord(int index, std::vector<ZVCoord>& points) const;
    long GetKey(int index) const { return index >= 0 && index < Count() ? keys_[index] : 0; }

private:
    struct Polyline {
        std::vector<ZVCoord> points;
        unsigned char style;
        int colour;
        unsigned char width;
    };
    long Draw(const Polyline& p, bool update, int quickMoves) const;

    const ZVPartDoc* doc_ = nullptr;
    std::vector<Polyline> polylines_;
    std::vector<long> keys_;
};
