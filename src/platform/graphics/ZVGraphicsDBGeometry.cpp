/*
 * Puts geometry into the open segment and edits it there. The Insert methods check what is
 * particular to their kind, fill a record and pass it to AddGeometry, which makes the common
 * checks, gives out the key, stores the item and brings the registry, pick index, drawn points and
 * cached boxes along. A refused insertion returns kZVGFailed with nothing stored.
 * EditGeometryPoints has to bring the same caches up to date for an item already in place, whereas
 * shell parameters and colours move no point and merely touch the segment. Named images also get
 * an entry in a table by name, checked against the registry when an image is fetched.
 */
#include "platform/graphics/ZVGraphicsDB.h"

#include "platform/graphics/ZVGOptions.h"
#include "platform/graphics/detail/ZVGItemIndex.h"
#include "platform/graphics/detail/ZVGSegment.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>

using zvg::GeomKind;

// Reports the first bad point and stops, so one call gives at most one error. An empty list
// passes, which lets AddGeometry hand over normals that may not be there.
bool ZVGraphicsDB::CheckFinite(const std::vector<ZVGPoint>& pts, std::string_view function) const
{
    for (const ZVGPoint& p : pts)
        if (!p.IsFinite()) {
            Report(zvg::kCatGeometry, zvg::kNotFinite, zvg::kError, function, "A coordinate is not a finite number");
            return false;
        }
    return true;
}

// Takes ownership of the item; on failure it is destroyed with the call. Every check comes before
// the key is made, so a refused item leaves no trace in the registry or the segment.
ZVGKey ZVGraphicsDB::AddGeometry(std::unique_ptr<ZVGGeometry> g, std::string_view function)
{
    ZVGSegment* s = Open(function);
    if (!s || !CheckFinite(g->points, function) || !CheckFinite(g->normals, function)) return kZVGFailed;
    if (g->IsConic()) {
        ZVGPoint c, a, b;
        double t0, t1;
        // The results are not used here, only whether the curve can be worked out. Three points on
        // one line, such as x = 0, 1 and 2 on the axis, define no circle.
        if (!g->Conic(c, a, b, t0, t1)) {
            const int category = g->kind == GeomKind::Circle ? zvg::kCatCircle
                                 : g->kind == GeomKind::CircularArc ? zvg::kCatArc
                                 : g->kind == GeomKind::Ellipse ? zvg::kCatEllipse : zvg::kCatEllipticArc;
            Report(category, zvg::kColinearPoints, zvg::kError, function, "The points define no arc (colinear)");
            return kZVGFailed;
        }
    }
    g->key = NewKey();
    s->geometry.RoomForOne();
    zvg::RoomForItem(*s);
    // The registry keeps a plain pointer. It stays good when the unique_ptr is moved into the
    // segment below, since the move does not relocate the item itself.
    registry_[g->key] = {ZVGKeyKind::Geometry, s, g.get(), nullptr};
    // Copied now, because g is empty once it has been moved into the segment.
    const ZVGKey key = g->key;
    // The segment's box and pick index take the new item in without a pass over the others.
    const bool boxWasValid = s->boxValid && s->childBoxesValid;
    const bool dynamic = zvg::DrawnByCamera(*g);
    // A text is measured again at every fit (its size comes from its owners): its letters are not
    // laid out here for a geometry box that will not be read.
    const bool geometryBoxWasValid = s->geometryBoxValid && !dynamic;
    // Measured only if one of the two boxes is going to take it in: for a text this means
    // gathering the attributes of all its owners.
    const ZVGBox itemBox = boxWasValid || geometryBoxWasValid ? ItemBounds(s, *g) : ZVGBox();
    const ZVGGeometry& added = *g;
    // 2 is the index's number for geometry (0 is a subsegment, 1 an include), and Append gives the
    // slot by which the index finds the item again.
    zvg::NoteItemAppended(*s, 2, static_cast<int>(s->geometry.Append(std::move(g))));
    zvg::NoteDrawnAdded(*s, added);
    // Has to run before the boxes are marked valid again below; the flags it could clear were
    // saved above.
    Invalidate(s, true, true);
    if (geometryBoxWasValid) {
        // A box that was right for the old items is right for all of them once the new one is
        // added, as an added item can never shrink it.
        s->geometryBox.Add(itemBox);
        s->geometryBoxValid = true;
    } else {
        // BoxOf then measures the segment's geometry afresh when next asked. Items drawn by the
        // camera always come this way, and that pass also works out geometryStatic again.
        s->geometryBoxValid = false;
    }
    if (boxWasValid) {
        s->box.Add(itemBox);
        // BoxOf returns at once when the box is valid and would not work these flags out again.
        // Left true, they would let Walk treat or cull the segment as static although the camera
        // places one of its items.
        if (dynamic) s->ownStatic = s->subtreeStatic = false;
        s->boxValid = true;
    }
    return key;
}

namespace {

// The record has no key and no segment yet; AddGeometry gives it both.
std::unique_ptr<ZVGGeometry> Make(GeomKind kind, std::vector<ZVGPoint> pts)
{
    auto g = std::make_unique<ZVGGeometry>();
    g->kind = kind;
    g->points = std::move(pts);
    return g;
}

}  // namespace

ZVGKey ZVGraphicsDB::InsertLine(const ZVGPoint& a, const ZVGPoint& b)
{
    return AddGeometry(Make(GeomKind::Line, {a, b}), "InsertLine");
}

// The points of all pieces lie one after another, and counts gives the length of each piece. Five
// points with counts 2 and 3 make pieces of points 0 to 1 and 2 to 4; counts 2 and 2 are refused,
// as they cover only four.
ZVGKey ZVGraphicsDB::InsertBrokenPolyline(std::vector<ZVGPoint> points, const std::vector<int>& counts)
{
    size_t total = 0;
    // A count below two adds nothing, so that a negative one does not turn into a huge unsigned
    // number. The any_of below refuses it in any case.
    for (int n : counts) total += n >= 2 ? static_cast<size_t>(n) : 0;
    if (counts.empty() || total != points.size() ||
        std::any_of(counts.begin(), counts.end(), [](int n) { return n < 2; })) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "InsertBrokenPolyline",
               "The piece counts do not divide the points into pieces of two or more");
        return kZVGFailed;
    }
    auto g = std::make_unique<ZVGGeometry>();
    g->kind = GeomKind::Polyline;
    g->points = std::move(points);
    // A single piece is stored without a count list, just as InsertPolyline would store it.
    if (counts.size() > 1) g->faces = counts;
    return AddGeometry(std::move(g), "InsertBrokenPolyline");
}

ZVGKey ZVGraphicsDB::InsertLine(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return InsertLine(ZVGPoint::FromDoubles(x1, y1, z1), ZVGPoint::FromDoubles(x2, y2, z2));
}

ZVGKey ZVGraphicsDB::InsertPolyline(const std::vector<ZVGPoint>& points)
{
    if (points.size() < 2) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "InsertPolyline", "A polyline needs two points");
        return kZVGFailed;
    }
    return AddGeometry(Make(GeomKind::Polyline, points), "InsertPolyline");
}

ZVGKey ZVGraphicsDB::InsertMarker(const ZVGPoint& p) { return AddGeometry(Make(GeomKind::Marker, {p}), "InsertMarker"); }

// Points on one line get past this method and are refused by the curve check in AddGeometry.
ZVGKey ZVGraphicsDB::InsertCircle(const ZVGPoint& p1, const ZVGPoint& p2, const ZVGPoint& p3)
{
    return AddGeometry(Make(GeomKind::Circle, {p1, p2, p3}), "InsertCircle");
}

ZVGKey ZVGraphicsDB::InsertCircularArc(const ZVGPoint& start, const ZVGPoint& middle, const ZVGPoint& end)
{
    return AddGeometry(Make(GeomKind::CircularArc, {start, middle, end}), "InsertCircularArc");
}

ZVGKey ZVGraphicsDB::InsertEllipse(const ZVGPoint& centre, const ZVGPoint& major, const ZVGPoint& minor)
{
    return AddGeometry(Make(GeomKind::Ellipse, {centre, major, minor}), "InsertEllipse");
}

ZVGKey ZVGraphicsDB::InsertEllipticalArc(const ZVGPoint& centre, const ZVGPoint& major, const ZVGPoint& minor,
                                         float start, float end)
{
    // The parameters are not among the points, so the finite check in AddGeometry would not see
    // them.
    if (!std::isfinite(start) || !std::isfinite(end)) {
        Report(zvg::kCatGeometry, zvg::kNotFinite, zvg::kError, "InsertEllipticalArc", "Arc parameters are not finite");
        return kZVGFailed;
    }
    auto g = Make(GeomKind::EllipticalArc, {centre, major, minor});
    g->start = start;
    g->end = end;
    return AddGeometry(std::move(g), "InsertEllipticalArc");
}

ZVGKey ZVGraphicsDB::InsertPolygon(const std::vector<ZVGPoint>& points)
{
    if (points.size() < 3) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "InsertPolygon", "A polygon needs three points");
        return kZVGFailed;
    }
    return AddGeometry(Make(GeomKind::Polygon, points), "InsertPolygon");
}

// The face list is a run of faces, each a vertex count followed by that many indices into the
// points. 3 0 1 2 3 0 2 3 is two triangles over four points. Normals are either absent or one for
// each point.
ZVGKey ZVGraphicsDB::InsertShell(const std::vector<ZVGPoint>& points, const std::vector<int>& faces,
                                 const std::vector<ZVGPoint>& normals)
{
    // Every face must fit in the list and name existing vertices.
    size_t i = 0;
    bool ok = !points.empty() && !faces.empty() && (normals.empty() || normals.size() == points.size());
    while (ok && i < faces.size()) {
        // The sign of a count does not matter to the check, but the list is stored with it.
        const int n = std::abs(faces[i++]);
        // i is already past the count, so i + n is where the face ends. In the example the second
        // count is at 4, i becomes 5, and 5 + 3 = 8 just fits the eight numbers.
        if (n < 3 || i + n > faces.size()) ok = false;
        // Moves i on to the next count, and stops at the first index that names no point.
        for (int k = 0; ok && k < n; ++k, ++i)
            if (faces[i] < 0 || faces[i] >= static_cast<int>(points.size())) ok = false;
    }
    if (!ok) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "InsertShell", "The face list does not fit the points");
        return kZVGFailed;
    }
    auto g = Make(GeomKind::Shell, points);
    g->faces = faces;
    g->normals = normals;
    return AddGeometry(std::move(g), "InsertShell");
}

// A count of 0 is allowed and means no limit in that direction; the pick index gives such a grid a
// practically endless box instead of measuring it.
ZVGKey ZVGraphicsDB::InsertGrid(const ZVGPoint& origin, const ZVGPoint& ref1, const ZVGPoint& ref2, int count1, int count2)
{
    if (count1 < 0 || count2 < 0) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "InsertGrid", "Grid counts must be 0 (unlimited) or more");
        return kZVGFailed;
    }
    auto g = Make(GeomKind::Grid, {origin, ref1, ref2});
    g->count1 = count1;
    g->count2 = count2;
    g->text = "quadrilateral";
    return AddGeometry(std::move(g), "InsertGrid");
}

ZVGKey ZVGraphicsDB::InsertText(const ZVGPoint& position, std::string_view text, std::string_view alignment)
{
    auto g = Make(GeomKind::Text, {position});
    g->text = std::string(text);
    g->alignment = std::string(alignment);
    return AddGeometry(std::move(g), "InsertText");
}

// The pixels are three bytes each, so an image of 2 x 2 needs exactly 12. A name in the format
// makes the image available to FindNamedImage.
ZVGKey ZVGraphicsDB::InsertImage(const ZVGPoint& centre, int width, int height, const std::vector<uint8_t>& rgb,
                                 std::string_view format)
{
    // The width is widened first, so the whole product is worked out in size_t; 50000 x 50000 x 3
    // would not fit in an int.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "InsertImage", "Image size does not match its pixels");
        return kZVGFailed;
    }
    // "rgb" or "rgb, name=<name>"
    std::string name;
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(format);
    // An option given without a value reads as "on". So "rgb" must have just that, while a name
    // with it was given no name and is refused below.
    bool rgbName = items && !items->empty() && items->size() <= 2 && (*items)[0].name == "rgb" &&
                   (*items)[0].value == "on";
    if (rgbName && items->size() == 2) {
        rgbName = (*items)[1].name == "name" && !(*items)[1].value.empty() && (*items)[1].value != "on";
        // Normalised the same way as in the look-ups, or the entry would not be found again.
        name = ZVGNormaliseName((*items)[1].value);
    }
    if (!rgbName) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "InsertImage", "Unknown image format \"" + std::string(format) + "\"");
        return kZVGFailed;
    }
    auto g = Make(GeomKind::Image, {centre});
    g->width = width;
    g->height = height;
    g->pixels = rgb;
    g->format = std::string(format);
    const ZVGKey key = AddGeometry(std::move(g), "InsertImage");
    // Numbered across databases: a renderer that outlives one database and draws the next one
    // made at the same address cannot take the new image for the old.
    static std::atomic<uint64_t> stamps{0};
    // Inserting under a name already in use replaces its entry, so the newest image wins and has a
    // new stamp. The first stamp is 1, which leaves 0 free to mean no such name.
    if (key != kZVGFailed && !name.empty()) imageNames_[name] = {key, ++stamps};
    return key;
}

// Null, without a report, when the name is unknown or its image has gone.
const ZVGGeometry* ZVGraphicsDB::FindNamedImage(std::string_view name) const
{
    const auto it = imageNames_.find(ZVGNormaliseName(name));
    if (it == imageNames_.end()) return nullptr;
    // A deleted image leaves its entry behind; its key then names nothing (or something else).
    const Item* i = registry_.Find(it->second.key);
    if (!i || i->kind != ZVGKeyKind::Geometry || i->geometry->kind != GeomKind::Image) return nullptr;
    return i->geometry;
}

// Reads the entry alone and does not look whether the image is still there; FindNamedImage tells
// that.
uint64_t ZVGraphicsDB::NamedImageStamp(std::string_view name) const
{
    const auto it = imageNames_.find(ZVGNormaliseName(name));
    return it == imageNames_.end() ? 0 : it->second.stamp;
}

// The points come row by row and become a shell of four-sided faces, (rows - 1) x (columns - 1) of
// them.
ZVGKey ZVGraphicsDB::InsertMesh(int rows, int columns, const std::vector<ZVGPoint>& points)
{
    if (rows < 2 || columns < 2 || points.size() != static_cast<size_t>(rows) * static_cast<size_t>(columns)) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "InsertMesh", "A mesh needs rows x columns points, at least 2 x 2");
        return kZVGFailed;
    }
    std::vector<int> faces;
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c) {
            // The first corner of the cell; the others follow around it. With 2 rows of 3 points
            // the faces are 0 1 4 3 and 1 2 5 4.
            const int a = r * columns + c;
            faces.insert(faces.end(), {4, a, a + 1, a + columns + 1, a + columns});
        }
    const ZVGKey key = InsertShell(points, faces);
    if (key == kZVGFailed) return key;
    // The key has just been given out by InsertShell, so the look-up cannot fail. The counts keep
    // the mesh's shape, which the face list alone does not state.
    ZVGGeometry* g = registry_.Find(key)->geometry;
    g->count1 = rows;
    g->count2 = columns;
    return key;
}

// Replaces all parameters at once, three for each point. An empty list is refused, since a shell
// has at least one point.
bool ZVGraphicsDB::SetVertexParameters(ZVGKey shell, const std::vector<float>& params)
{
    const Item* i = Lookup(shell);
    if (!i || i->kind != ZVGKeyKind::Geometry || i->geometry->kind != GeomKind::Shell) {
        Report(zvg::kCatSegment, zvg::kUnknownKey, zvg::kError, "SetVertexParameters", "Key " + std::to_string(shell) + " names no shell");
        return false;
    }
    if (params.size() != i->geometry->points.size() * 3 ||
        std::any_of(params.begin(), params.end(), [](float v) { return !std::isfinite(v); })) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "SetVertexParameters", "Three finite parameters a vertex are needed");
        return false;
    }
    i->geometry->params = params;
    Touch(i->segment);
    return true;
}

bool ZVGraphicsDB::SetVertexColors(ZVGKey shell, const std::vector<float>& colors)
{
    const Item* i = Lookup(shell);
    if (!i || i->kind != ZVGKeyKind::Geometry || i->geometry->kind != GeomKind::Shell) {
        Report(zvg::kCatSegment, zvg::kUnknownKey, zvg::kError, "SetVertexColors", "Key " + std::to_string(shell) + " names no shell");
        return false;
    }
    // An empty list is accepted and takes the colours away. The range test is written so that a
    // value that is not a number fails it too.
    if ((!colors.empty() && colors.size() != i->geometry->points.size() * 3) ||
        std::any_of(colors.begin(), colors.end(), [](float v) { return !(v >= 0.0f && v <= 1.0f); })) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "SetVertexColors",
               "Three colour parts from 0 to 1 a vertex are needed");
        return false;
    }
    i->geometry->colors = colors;
    Touch(i->segment);
    return true;
}

// The single point stored is a direction and not a place, so one equal to the default point is
// refused.
ZVGKey ZVGraphicsDB::InsertDistantLight(const ZVGPoint& towardsLight)
{
    if (towardsLight == ZVGPoint()) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "InsertDistantLight", "A distant light needs a direction");
        return kZVGFailed;
    }
    return AddGeometry(Make(GeomKind::DistantLight, {towardsLight}), "InsertDistantLight");
}

ZVGKey ZVGraphicsDB::InsertLocalLight(const ZVGPoint& position)
{
    return AddGeometry(Make(GeomKind::LocalLight, {position}), "InsertLocalLight");
}

ZVGKey ZVGraphicsDB::InsertSpotLight(const ZVGPoint& position, const ZVGPoint& target, float outerConeDeg, float innerConeDeg)
{
    // Written as negated ranges so that a value that is not a number is refused as well. The inner
    // cone may be 0 or equal the outer one, but not exceed it: 30 and 20 pass, 30 and 40 do not.
    if (!(outerConeDeg > 0 && outerConeDeg <= 180) || !(innerConeDeg >= 0 && innerConeDeg <= outerConeDeg) ||
        position == target) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "InsertSpotLight", "Bad spot light cone or direction");
        return kZVGFailed;
    }
    auto g = Make(GeomKind::SpotLight, {position, target});
    g->outerCone = outerConeDeg;
    g->innerCone = innerConeDeg;
    return AddGeometry(std::move(g), "InsertSpotLight");
}

// The item stays owned by its segment; the caller must not keep the pointer past its deletion.
const ZVGGeometry* ZVGraphicsDB::Geometry(ZVGKey key) const
{
    const Item* i = Lookup(key);
    if (!i || i->kind != ZVGKeyKind::Geometry) {
        Report(zvg::kCatSegment, zvg::kUnknownKey, zvg::kError, "Geometry", "Key " + std::to_string(key) + " names no geometry");
        return nullptr;
    }
    return i->geometry;
}

// Gives an item new points under its old key and in its old slot. Every check comes before the
// first change, so a refused edit leaves the item as it was.
bool ZVGraphicsDB::EditGeometryPoints(ZVGKey key, const std::vector<ZVGPoint>& points)
{
    const Item* i = Lookup(key);
    if (!i || i->kind != ZVGKeyKind::Geometry) {
        Report(zvg::kCatSegment, zvg::kUnknownKey, zvg::kError, "EditGeometryPoints", "Key " + std::to_string(key) + " names no geometry");
        return false;
    }
    ZVGGeometry* g = i->geometry;
    const size_t need = g->kind == GeomKind::Line ? 2 : g->kind == GeomKind::Marker ? 1 : 0;
    // 0 above means the kind has no fixed count. A shell must keep its number of points because
    // its faces name them by index; kinds not listed here, such as circles and texts, cannot be
    // edited this way.
    const bool countOk = need ? points.size() == need
                         : g->kind == GeomKind::Polyline ? points.size() >= 2
                         : g->kind == GeomKind::Polygon ? points.size() >= 3
                         : g->kind == GeomKind::Shell ? points.size() == g->points.size() : false;
    if (!countOk) {
        Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "EditGeometryPoints", "Wrong point count for this geometry");
        return false;
    }
    if (!CheckFinite(points, "EditGeometryPoints")) return false;
    g->points = points;
    // The old piece lengths need not fit the new points, so a broken polyline becomes a whole one.
    if (g->kind == GeomKind::Polyline) g->faces.clear();
    g->edgeTable.reset();
    // The pick index drops the old entries and takes the item in again as new.
    ZVGSegment* s = i->segment;
    const int position = static_cast<int>(s->geometry.SlotOf(g));
    zvg::NoteItemRemoved(*s, 2, position, false);
    zvg::NoteItemAppended(*s, 2, position);
    Invalidate(s, true, true);
    // Adding the new bounds would not do here: a marker moved from x = 10 to x = 1 must be able to
    // pull the box in, which takes a fresh measure.
    s->geometryBoxValid = false;
    // The points kept for fitting a view still hold the old coordinates, and NoteDrawnAdded can
    // only add to them.
    zvg::ForgetDrawn(*s);
    return true;
}
