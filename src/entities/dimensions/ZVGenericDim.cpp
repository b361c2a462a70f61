/*
 * Keeps a note together with arrays of lines, arcs and arrowheads whose coordinates are in the
 * note's frame, and streams, moves, draws and lists them with it. The note does its own share
 * first, and the arrays are then handled against the frame it ended up with. Because parts and
 * text share one matrix, a frame change that should leave the parts in place, or that the frame
 * cannot fully express, is made good in the part coordinates. Changes to the arrays back up the
 * geometry first, so that undo can restore them.
 */
#include "entities/dimensions/ZVGenericDim.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <cstdint>

namespace {

namespace gfx = zv_entity_graphics;

// Update takes a shift no longer than this as no movement, so nothing is backed up or redrawn for
// it.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// A counted array of parts, each `doubles` doubles long: a count the bytes left cannot hold
// refuses the stream before anything is allocated.
template <typename T>
void StreamParts(g_stream& s, g_array<T>& parts, std::size_t doubles) {
    std::uint32_t n = static_cast<std::uint32_t>(parts.size());
    s << n;
    if (s.is_reading()) {
        parts.clear();
        if (!s.ok()) return;
        // The least room a part can take: eight bytes a double in binary, otherwise one digit and
        // a separator. A line of 6 doubles needs at least 48 bytes or 12, so a binary count of
        // 1000 lines is refused when fewer than 48000 bytes are left. The product is formed in 64
        // bits so that a huge count cannot wrap to a small one.
        const std::size_t least = s.encoding() == g_encoding::binary ? doubles * sizeof(double) : doubles * 2;
        if (!s.holds(static_cast<std::uint64_t>(n) * least))
            return s.fail("a generic dimension holds more parts than the stream has bytes for");
        parts.resize(n);
    }
    for (T& part : parts) {
        part.stream(s);
        if (!s.ok()) return;
    }
}

// An index past the end is clamped, so with three parts index 7 copies part 2 and returns 2; the
// caller sees from the result which part it got. With no parts `out` is left untouched.
template <typename T>
int GetPart(const g_array<T>& parts, unsigned long index, T& out) {
    if (parts.empty()) return -1;
    const std::size_t i = index < parts.size() ? index : parts.size() - 1;
    out = parts[i];
    return static_cast<int>(i);
}

}  // namespace

ZVGenericDim::ZVGenericDim() {
    StoreDrawEmptyBox(false);
}

ZVGenericDim::ZVGenericDim(const ZVNoteAttrib& attrib, std::uint32_t id, const ZVMatrix& m, const char* text,
                           const g_array<ZVRefLine>& lines, const g_array<ZVRefArc>& arcs,
                           const g_array<ZVArrowhead>& arrows, ZVDispView* view)
    : zv_stored(attrib, id, m, text, view), lines_(lines), arcs_(arcs), arrows_(arrows) {
    StoreDrawEmptyBox(false);
}

ZVGenericDim::ZVGenericDim(ZVBase* parent, const ZVNoteAttrib& attrib, const ZVMatrix& m,
                           const zv_string& text, const g_array<ZVRefLine>& lines,
                           const g_array<ZVRefArc>& arcs, const g_array<ZVArrowhead>& arrows,
                           ZVLocation* base, ZVDispView* view)
    : zv_stored(parent, attrib, m, text, base, view), lines_(lines), arcs_(arcs), arrows_(arrows) {
    StoreDrawEmptyBox(false);
}

void ZVGenericDim::stream(g_stream& s) {
    ZVNote::stream(s);
    StreamParts(s, lines_, 6);
    StreamParts(s, arcs_, 6);
    StreamParts(s, arrows_, 4);
    // Files with text version 1 kept colour, pen and arrow style with the arrowheads, whose
    // reading leaves them in these statics. They are moved to the note's own settings here, which
    // has to come after the arrowheads have been streamed.
    if (s.is_reading() && s.type_version(ZVText::Type) == 1) {
        ZVBasicAttrib old;
        old.colour = ZVArrowhead::s_ucLastColor;
        old.pen = ZVArrowhead::s_ucLastPen;
        SetWitnessAttrib(old);
        SetArrowAttrib(old);
        ZVText::SetArrowStyle(ZVArrowhead::s_ucLastStyle);
    }
}

bool ZVGenericDim::SetDrawEmptyBox(bool draw) {
    StoreDrawEmptyBox(draw);
    return draw;
}

// ---- parts

int ZVGenericDim::GetRefLine(unsigned long index, ZVRefLine& out) const {
    return GetPart(lines_, index, out);
}
int ZVGenericDim::GetRefArc(unsigned long index, ZVRefArc& out) const {
    return GetPart(arcs_, index, out);
}
int ZVGenericDim::GetArrowhead(unsigned long index, ZVArrowhead& out) const {
    return GetPart(arrows_, index, out);
}

namespace {

// The index is checked before the backup, so a refused call leaves no undo record. With two parts,
// index 2 appends, 0 or 1 replaces, and 3 returns -1.
template <typename T>
int SetPart(ZVEntity& owner, g_array<T>& parts, unsigned long index, const T& part) {
    if (index > parts.size()) return -1;
    owner.backup_geometry();
    if (index == parts.size())
        parts.push_back(part);
    else
        parts[index] = part;
    return 0;
}

}  // namespace

int ZVGenericDim::SetRefLine(unsigned long index, const ZVRefLine& line) {
    return SetPart(*this, lines_, index, line);
}
int ZVGenericDim::SetRefLine(unsigned long index, const ZVCoord& start, const ZVCoord& end) {
    return SetRefLine(index, ZVRefLine(start, end));
}
int ZVGenericDim::SetRefArc(unsigned long index, const ZVRefArc& arc) {
    return SetPart(*this, arcs_, index, arc);
}
int ZVGenericDim::SetArrowhead(unsigned long index, const ZVArrowhead& arrow) {
    return SetPart(*this, arrows_, index, arrow);
}

// ---- following, transforms, display

void ZVGenericDim::Update(const ZVBase* changed) {
    // The frame's origin is noted in world coordinates before the note moves and read back in the
    // new frame afterwards. If the frame went 5 along x, `before` becomes (-5, 0, 0), and a line
    // end at x = 2 moves to -3, the same place in the world.
    ZVCoord before(0, 0, 0);
    ToWorld(before);
    ZVNote::Update(changed);
    if (is_ghost()) return;
    // The parts keep their place while the text follows its base location.
    FromWorld(before);
    if (ZVMath::Distance(before, ZVCoord(0, 0, 0), nullptr) <= kTiny) return;
    ZVMatrix shift;
    shift.Translate(before);
    backup_geometry();
    for (ZVRefLine& l : lines_) l.XForm(shift);
    for (ZVRefArc& a : arcs_) a.XForm(shift);
    for (ZVArrowhead& a : arrows_) a.MovePoint(before);
    UpdateAll();
}

int ZVGenericDim::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                        std::vector<ZVCoord>* points2) {
    // A rigid transform is carried by the note's matrix alone, so the parts' own coordinates stay
    // valid.
    if (type == ZVS::Rigid) return ZVNote::XForm(m, type, points, points2);
    ZVMatrix before;
    GetNetMatrix(before);
    const int result = ZVNote::XForm(m, type, points, points2);
    if (result != 0) return result;
    ZVMatrix after;
    GetNetMatrix(after);
    // Maps old part coordinates to new ones: out through the old frame, through the transform, and
    // back into the new frame. What the frame already took up cancels out, and only the rest, such
    // as a scale, reaches the parts.
    ZVMatrix local = before;
    local *= m;
    local /= after;
    backup_geometry();
    for (ZVRefLine& l : lines_) l.XForm(local);
    for (ZVRefArc& a : arcs_) a.XForm(local);
    for (ZVArrowhead& a : arrows_) a.XForm(local);
    return result;
}

int ZVGenericDim::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVNote::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVGraphicsDB& db = gfx::DB();
    // If there is no such subsegment or it cannot be opened, the parts are drawn straight into the
    // entity's open segment; only a segment opened here is closed.
    const auto drawIn = [&](long key, const auto& draw) {
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        draw();
        if (opened) db.CloseSegment();
    };
    drawIn(GetWitnessSegment(), [&] {
        for (const ZVRefLine& l : lines_) (void)l.AddToHDB();
        for (const ZVRefArc& a : arcs_) (void)a.AddToHDB();
    });
    drawIn(GetArrowSegment(), [&] {
        for (const ZVArrowhead& a : arrows_) (void)a.AddToHDB(GetArrowStyle(), GetHeight());
    });
    return result;
}

// The text and every part as they are drawn (the parts share the note's segment, so they are burst
// from it with the text, the arrowheads at the size they are drawn).
int ZVGenericDim::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    return ZVText::BurstTo(pieces);
}

std::string ZVGenericDim::GetTypeString() const {
    return ZVWinApp::LoadString(316);
}

int ZVGenericDim::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    // The note gets a row of its own under `item`, while the parts are listed beside that row.
    ZVNote::AddToTree(node, node->InsertItem("Note", item));
    for (const ZVRefLine& l : lines_) (void)l.AddToTree(node, item);
    for (const ZVRefArc& a : arcs_) (void)a.AddToTree(node, item);
    for (const ZVArrowhead& a : arrows_) (void)a.AddToTree(node, item);
    return 0;
}
