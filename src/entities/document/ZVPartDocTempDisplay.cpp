// ZVPartDoc: the temporary display primitives. Each item lives in a nameless subsegment of the
// active-mode segment that nothing can select; its key is the item's only handle.
#include "entities/document/ZVPartDoc.h"

#include "core/ZVCoord.h"
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVPartView.h"

namespace {

// A null result means "set no pattern": SetLineAttributes then leaves the item with the pattern it
// already has or inherits. Style 0 and unknown styles take that path.
const char* LinePattern(unsigned char style) {
    switch (style) {
        case 1:
            return "----";
        case 2:
            return "....";
        case 3:
            return "-.-.";
        case 4:
            return "-..-..";
        default:
            return nullptr;
    }
}

// As with LinePattern, null for an unlisted number makes the callers skip the symbol call, so the
// marker keeps the symbol it has or inherits.
const char* MarkerSymbol(int symbol) {
    switch (symbol) {
        case 1:
            return "X";
        case 2:
            return "*";
        case 3:
            return "/\\";
        case 4:
            return "#";
        case 5:
            return "O";
        case 6:
            return "(*)";
        case 7:
            return "[*]";
        default:
            return nullptr;
    }
}

// The hint goes to whichever segment is open, so the item's own segment must be open by now; set
// one level higher it would apply to everything in the mode's segment. Modes other than 1 to 3 set
// nothing and leave the inherited behaviour.
void SetQuickMoves(ZVGraphicsDB& db, int mode) {
    switch (mode) {
        case 1:
            db.SetHeuristics("quick moves");
            break;
        case 2:
            db.SetHeuristics("quick moves = spriting");
            break;
        case 3:
            db.SetHeuristics("no quick moves");
            break;
        default:
            break;
    }
}

HPoint ToPoint(const ZVCoord& p) {
    return HPoint::FromDoubles(p.x(), p.y(), p.z());
}

// All 32 bits set selects colour index 68 instead of a direct colour. Any other value is read with
// red in the lowest byte: 0x000080FF gives red 1.0, green 128/255 = 0.502 and blue 0.
void SetMarkerColour(ZVGraphicsDB& db, unsigned long colour) {
    if (colour == 0xFFFFFFFFul)
        db.SetColorByIndex("markers", 68);
    else
        db.SetColorByValue("markers", (colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                           ((colour >> 16) & 0xFF) / 255.0f);
}

}  // namespace

// Layout mode without an active layout, or with one that has no segment yet, falls through to the
// model's segment. The result is 0 when there is no display model either, and the draw methods
// take 0 as "nowhere to draw".
long ZVPartDoc::GetActiveModeKey() const {
    if (layoutMode_) {
        if (const ZVLayout* layout = GetActiveLayout(); layout && layout->GetSegmentKey())
            return layout->GetSegmentKey();
    }
    return displayModel_ ? displayModel_->GetModelKey() : 0;
}

void ZVPartDoc::UpdateTempDisplay() const {
    for (ZVPartView* view : views_) view->UpdateView();
}

// Colour, pattern and weight of the lines of the open segment; -1 and 255 take the active values.
static void SetLineAttributes(const ZVPartDoc& doc, int colour, unsigned char style, unsigned char width) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // The active values are fetched before the tests below, so those tests apply to them as well:
    // a negative colour, a style without a pattern or a width of 0 leaves that attribute of the
    // segment unset.
    if (colour == -1) colour = doc.GetActiveColor(true);
    if (style == 255) style = doc.GetActiveStyle(true);
    if (width == 255) width = doc.GetActiveWidth(true);
    if (colour >= 0) db.SetColorByIndex("lines", static_cast<float>(colour));
    if (const char* pattern = LinePattern(style)) db.SetLinePattern(pattern);
    if (width > 0) db.SetLineWeight(width);
}

// The key is cleared first and set only once the item's segment is open, so a caller that gets 0
// back knows nothing was drawn. Start and end are in active space, while the segment tree holds
// display space, hence the conversion of both points.
void ZVPartDoc::DrawLine(int colour, unsigned char style, unsigned char width, const ZVCoord& start,
                         const ZVCoord& end, long& key, bool update, int quickMoves) const {
    key = 0;
    const long parent = GetActiveModeKey();
    if (!parent) return;
    // ActiveToDisplay changes its argument in place, so it works on copies and the caller's points
    // stay as they were.
    ZVCoord a = start, b = end;
    ActiveToDisplay(a);
    ActiveToDisplay(b);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        // The item is opened while the owner is open, which places it beneath the active mode's
        // segment. The block ends the scope of both openers before the views are updated.
        ZVOpenSegment owner(parent);
        if (owner.Key() == kZVGFailed) return;
        ZVOpenSegment item("");
        if (item.Key() == kZVGFailed) return;
        key = item.Key();
        SetQuickMoves(db, quickMoves);
        db.SetVisibility("lines = on");
        db.SetSelectability("everything = off");
        SetLineAttributes(*this, colour, style, width);
        db.InsertLine(ToPoint(a), ToPoint(b));
    }
    if (update) UpdateTempDisplay();
}

// Only the attributes of the item's segment are rewritten; the geometry in it stays. A key that is
// 0 or no longer names a segment is ignored, and the result is 0 on every path, so it does not
// tell whether something changed.
int ZVPartDoc::ChangeLineAttributes(long key, int colour, unsigned char style, unsigned char width,
                                    bool update) const {
    if (!key || ZVDisplayDB::Get().KindOf(key) != ZVGKeyKind::Segment) return 0;
    {
        ZVOpenSegment open(key);
        if (open.Key() == kZVGFailed) return 0;
        SetLineAttributes(*this, colour, style, width);
    }
    if (update) UpdateTempDisplay();
    return 0;
}

int ZVPartDoc::DrawPolyline(int colour, unsigned char style, unsigned char width,
                            const std::vector<ZVCoord>& points, long& key, bool update,
                            int quickMoves) const {
    key = 0;
    const long parent = GetActiveModeKey();
    if (!parent) return 0;
    std::vector<HPoint> pts;
    pts.reserve(points.size());
    // Each point is taken by value because the conversion overwrites it; the caller's vector keeps
    // its active-space points.
    for (ZVCoord p : points) {
        ActiveToDisplay(p);
        pts.push_back(ToPoint(p));
    }
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        ZVOpenSegment owner(parent);
        if (owner.Key() == kZVGFailed) return 0;
        ZVOpenSegment item("");
        if (item.Key() == kZVGFailed) return 0;
        key = item.Key();
        SetQuickMoves(db, quickMoves);
        db.SetVisibility("lines = on");
        db.SetSelectability("everything = off");
        SetLineAttributes(*this, colour, style, width);
        // Fewer than two points draw nothing, but the item still has its segment and key.
        if (pts.size() >= 2) db.InsertPolyline(pts);
    }
    if (update) UpdateTempDisplay();
    return 0;
}

// Colour, pattern and weight belong to the segment and not to the geometry inside it, so a
// polyline is changed exactly as a single line is.
int ZVPartDoc::ChangePolyline(long key, int colour, unsigned char style, unsigned char width,
                              bool update) const {
    return ChangeLineAttributes(key, colour, style, width, update);
}

// Works as DrawLine does, but has no update flag: a marker that was drawn is shown at once. When
// no segment can be opened the key stays 0 and the views are not touched.
void ZVPartDoc::DrawMarker(int symbol, const ZVCoord& point, long& key, unsigned long colour) const {
    key = 0;
    const long parent = GetActiveModeKey();
    if (!parent) return;
    ZVCoord p = point;
    ActiveToDisplay(p);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        ZVOpenSegment owner(parent);
        if (owner.Key() == kZVGFailed) return;
        ZVOpenSegment item("");
        if (item.Key() == kZVGFailed) return;
        key = item.Key();
        db.SetVisibility("markers = on");
        db.SetSelectability("everything = off");
        SetMarkerColour(db, colour);
        if (const char* s = MarkerSymbol(symbol)) db.SetMarkerSymbol(s);
        db.InsertMarker(ToPoint(p));
    }
    UpdateTempDisplay();
}

// The colour is written on every call, so a caller that wants only another symbol must pass the
// present colour again. Symbol 0 returns to the inherited symbol, 1 to 7 set one, and other
// numbers leave it alone.
void ZVPartDoc::ChangeMarker(long key, int symbol, unsigned long colour) const {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (!key || db.KindOf(key) != ZVGKeyKind::Segment) return;
    {
        ZVOpenSegment open(key);
        if (open.Key() == kZVGFailed) return;
        SetMarkerColour(db, colour);
        if (symbol == 0) {
            // Back to the symbol the owners give. The tree has no unset for the symbol alone, so
            // the inherited one is written over the item's own.
            const ZVGAttributes* own = db.Attributes(key);
            // An item without a symbol of its own already shows the inherited one and needs no
            // write.
            if (own && own->markerSymbol) {
                // The owner is asked and not the item, whose net symbol would be the very one to
                // be replaced. If the owner has no net rendition, "+" is used.
                const std::optional<ZVGRendition> net = db.NetRendition(db.ShowOwner(key));
                db.SetMarkerSymbol(net ? net->markerSymbol : "+");
            }
        } else if (const char* s = MarkerSymbol(symbol)) {
            db.SetMarkerSymbol(s);
        }
    }
    UpdateTempDisplay();
}

// The caller's key is zeroed even when its item has already gone, so a second call with the same
// variable does nothing. Copies of the key held elsewhere are not cleared.
void ZVPartDoc::EraseEntity(long& key, bool update) const {
    if (!key) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (db.KindOf(key) != ZVGKeyKind::None) db.DeleteByKey(key);
    key = 0;
    if (update) UpdateTempDisplay();
}

// Erasing first keeps the markers of an earlier point from piling up. Unlike DrawMarker, this
// draws into segments that already exist, hands out no key and leaves the redraw to the caller.
void ZVPartDoc::DrawSCMarkers(const ZVCoord& point) const {
    EraseSCMarkers();
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const auto mark = [&db](long segment, ZVCoord p) {
        if (!segment || db.KindOf(segment) != ZVGKeyKind::Segment) return;
        ZVOpenSegment open(segment);
        if (open.Key() == kZVGFailed) return;
        db.InsertMarker(ToPoint(p));
    };
    ZVCoord p = point;
    ActiveToDisplay(p);
    mark(scMarkerKey_, p);
    // The second marker shows the point dropped onto the construction plane. With the plane at z =
    // 0 and no in-context edit, (3, 4, 5) is marked at (3, 4, 5) and again at (3, 4, 0).
    if (!record_.constant3D) {
        ZVCoord flat = point;
        // With true, Handle2D projects in display space but returns the point in active space, so
        // it still has to be converted before it is inserted.
        Handle2D(flat, true);
        ActiveToDisplay(flat);
        mark(marker2dKey_, flat);
    }
}

// Only the geometry is flushed. The two segments and their keys survive, which DrawSCMarkers
// relies on when it inserts into them again. If one segment is absent, the other is still emptied.
void ZVPartDoc::EraseSCMarkers() const {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    for (long segment : {scMarkerKey_, marker2dKey_}) {
        if (!segment || db.KindOf(segment) != ZVGKeyKind::Segment) continue;
        ZVOpenSegment open(segment);
        if (open.Key() == kZVGFailed) continue;
        db.FlushContents(".", "geometry");
    }
}
