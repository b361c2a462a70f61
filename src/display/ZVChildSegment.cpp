/*
 * Finds or makes the display segment that an entity's geometry goes into. MakePlan reduces the
 * entity's values, with any overrides and highlight, to final attributes and a name;
 * CreateSegmentForChild opens the child of that name, sets it up if it is new, then picks a fill,
 * facet or unselectable child below it. It works under whichever segment is open, while
 * ZVChildSegments opens the parent itself and remembers earlier results. Attributes are written
 * only at creation, so a later entity with the same name takes the segment as it finds it.
 */
#include "display/ZVChildSegment.h"

#include "display/ZVDisplayAttributes.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

constexpr unsigned char kUnset = ZVBasicAttrib::kUnset;
constexpr unsigned char kSuppressedColourIndex = 73;

// Everything the name and the new subsegment's attributes follow from.
struct Plan {
    char kind = kChildNormal;
    unsigned char colour, pen, style, width;
    bool colourLock, penLock, styleLock, widthLock;  // the name's lock letters
    bool highlighted = false;
    bool widthLocked = false;  // a highlight width: drawn locked, but the name's letter stays
    // Sixteen letters: kept here rather than in a string, which would take them from the heap
    // once an entity drawn.
    char name[17] = "cnnupnnusnnuwnnu";
};

// Later steps win over earlier ones: net values, then overrides, then the entity's own state, then
// the part highlight. An override also sets the lock of each value it replaces, so a highlighted
// entity with an override colour takes the highlight colour but keeps the override's lock.
Plan MakePlan(const ZVChildDisplay& c, const ZVBasicAttrib* override, const ZVBasicAttrib* highlight)
{
    Plan p{};
    p.colour = c.net.colour;
    p.pen = c.net.pen;
    p.style = c.net.style;
    p.width = c.net.width;
    p.colourLock = c.colourLock;
    p.penLock = c.penLock;
    p.styleLock = c.styleLock;
    p.widthLock = c.widthLock;
    if (override) {
        auto take = [](unsigned char v, unsigned char& field, bool& lock) {
            if (v == kUnset) return;
            field = v;
            lock = true;
        };
        take(override->colour, p.colour, p.colourLock);
        take(override->pen, p.pen, p.penLock);
        take(override->style, p.style, p.styleLock);
        take(override->width, p.width, p.widthLock);
    }
    if (c.highlighted) {
        p.kind = kChildHighlighted;
        p.highlighted = true;
        p.colour = c.highlightColour;
        if (c.highlightWidth != 0) {
            p.width = c.highlightWidth;
            p.widthLocked = true;
        }
    } else if (c.suppressed) {
        // Fixed colour and style let suppressed entities that differ only in these share one
        // segment. The 0 is not the colour drawn: CreateSegmentForChild sets
        // kSuppressedColourIndex for this kind.
        p.kind = kChildSuppressed;
        p.style = 0;
        p.styleLock = false;
        p.colour = 0;
        p.colourLock = false;
    } else if (ZVWinApp::s_bColorNonAssocDims && !c.associative) {
        p.kind = kChildOrphan;
        p.colour = 0;
        p.colourLock = false;
    }
    // Coming last, a highlight colour turns even a suppressed or orphan plan into a highlighted
    // one; a style forced to 0 above stays unless the highlight brings its own.
    if (highlight) {
        if (highlight->colour != kUnset) {
            p.kind = kChildHighlighted;
            p.highlighted = true;
            p.colour = highlight->colour;
        }
        if (highlight->pen != kUnset) {
            p.pen = highlight->pen;
            p.penLock = true;
        }
        if (highlight->style != kUnset) {
            p.style = highlight->style;
            p.styleLock = true;
        }
        if (highlight->width != kUnset) {
            p.width = highlight->width;
            p.widthLocked = true;
        }
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    auto putHex = [&p](size_t pos, unsigned char value) {
        p.name[pos] = kDigits[value >> 4];
        p.name[pos + 1] = kDigits[value & 0x0F];
    };
    // Colour 10 locked, pen 1, style 0 and width 3 unlocked give "c0alp01us00uw03u" for a normal
    // entity; the letters p, s and w come from the initial text.
    p.name[0] = p.kind;
    putHex(1, p.colour);
    putHex(5, p.pen);
    putHex(9, p.style);
    putHex(13, p.width);
    p.name[3] = p.colourLock ? 'l' : 'u';
    p.name[7] = p.penLock ? 'l' : 'u';
    p.name[11] = p.styleLock ? 'l' : 'u';
    p.name[15] = p.widthLock ? 'l' : 'u';
    return p;
}

// Opens a child of the open segment by name, made when missing: a child found is opened by its
// key, so that the name is looked up once. The guard is left in `seg`; whether it is new, returned.
bool OpenNamedChild(std::optional<ZVOpenSegment>& seg, const char* name)
{
    const long found = ZVDisplayDB::Get().FindSegment(name);
    if (found != kZVGNoKey) {
        seg.emplace(found);
        return false;
    }
    seg.emplace(name);
    return true;
}

// Opens (creating) a child of the open segment; `setUp` runs only when the child is new.
template <typename SetUp>
long OpenChild(const char* name, SetUp setUp)
{
    std::optional<ZVOpenSegment> seg;
    const bool isNew = OpenNamedChild(seg, name);
    // The setters act on the open segment, so after a failed opening they would change the parent
    // instead.
    if (isNew && seg->Key() != kZVGFailed) setUp();
    return seg->Key();
}

// Called during the set-up of each attribute, fill and facet segment, so that
// CreateSegmentForChild can later just look up "u" without making it.
void MakeUnselectableChild()
{
    OpenChild("u", [] { ZVDisplayDB::Get().SetSelectability("everything=off"); });
}

}  // namespace

std::string ChildSegmentName(const ZVChildDisplay& child, const ZVBasicAttrib* override,
                             const ZVBasicAttrib* highlight)
{
    return std::string(MakePlan(child, override, highlight).name);
}

// A new input that affects the chosen segment must be added to Inputs, filled in Target and
// compared here, or Target would hand out the previous entity's segment.
bool ZVChildSegments::Inputs::Same(const Inputs& o) const
{
    return parent == o.parent && net.colour == o.net.colour && net.style == o.net.style &&
           net.width == o.net.width && net.pen == o.net.pen && colourLock == o.colourLock &&
           penLock == o.penLock && styleLock == o.styleLock && widthLock == o.widthLock &&
           highlighted == o.highlighted && suppressed == o.suppressed && associative == o.associative &&
           selectable == o.selectable && closed == o.closed && drawAsFilled == o.drawAsFilled &&
           maskType == o.maskType && fillRgb == o.fillRgb && highlightColour == o.highlightColour &&
           highlightWidth == o.highlightWidth && nonAssocColoured == o.nonAssocColoured;
}

long ZVChildSegments::Target(long parent, const ZVChildDisplay& child)
{
    Inputs in;
    in.parent = parent;
    in.net = child.net;
    in.colourLock = child.colourLock;
    in.penLock = child.penLock;
    in.styleLock = child.styleLock;
    in.widthLock = child.widthLock;
    in.highlighted = child.highlighted;
    in.suppressed = child.suppressed;
    in.associative = child.associative;
    in.selectable = child.selectable;
    in.closed = child.closed;
    in.drawAsFilled = child.drawAsFilled;
    in.maskType = child.maskType;
    in.fillRgb = child.fillRgb;
    in.highlightColour = child.highlightColour;
    in.highlightWidth = child.highlightWidth;
    // MakePlan reads this application setting directly, so switching it must count as a changed
    // input.
    in.nonAssocColoured = ZVWinApp::s_bColorNonAssocDims;
    if (lastTarget_ != 0 && in.Same(lastInputs_)) return lastTarget_;
    lastInputs_ = in;
    lastTarget_ = TargetOf(parent, child);
    return lastTarget_;
}

// Second, slower lookup: it compares what the segment depends on instead of the raw inputs, so
// suppressed entities of colours 3 and 9 that are otherwise alike meet in one entry.
long ZVChildSegments::TargetOf(long parent, const ZVChildDisplay& child)
{
    Entry e;
    e.parent = parent;
    const Plan p = MakePlan(child, nullptr, nullptr);
    std::copy(std::begin(p.name), std::end(p.name), e.name.begin());
    e.filled = child.drawAsFilled;
    // Zeroed when unused, so a leftover fill colour does not split entries that share a segment.
    e.fillRgb = child.drawAsFilled ? child.fillRgb : 0;
    // Must stay the same test as the one that chooses the facet child in CreateSegmentForChild;
    // filled drawing takes precedence in both.
    e.facets = !child.drawAsFilled && ((child.maskType == 5 && child.closed) || child.maskType == 6 || child.maskType == 7);
    e.selectable = child.selectable;
    // The bounds check covers the first call, when entries_ is empty and last_ is 0.
    if (last_ < entries_.size() && entries_[last_] == e) return entries_[last_].target;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i] == e) {
            last_ = i;
            return entries_[i].target;
        }
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    long target = 0;
    // CreateSegmentForChild needs the parent open, and CloseSegment may only balance an opening
    // that succeeded.
    if (db.OpenSegmentByKey(parent) != kZVGFailed) {
        target = CreateSegmentForChild(child, nullptr, nullptr);
        db.CloseSegment();
        if (target == kZVGFailed) target = 0;
    }
    // A failure is stored too, as target 0, so this object does not try the same combination
    // again.
    e.target = target;
    entries_.push_back(e);
    last_ = entries_.size() - 1;
    return target;
}

long CreateSegmentForChild(const ZVChildDisplay& child, const ZVBasicAttrib* override,
                           const ZVBasicAttrib* highlight)
{
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (db.OpenKey() == kZVGNoKey) return kZVGFailed;
    const Plan p = MakePlan(child, override, highlight);

    // The attribute subsegment is set up once, when it is made, so it keeps what its name says.
    std::optional<ZVOpenSegment> opened;
    const bool isNew = OpenNamedChild(opened, p.name);
    const ZVOpenSegment& attr = *opened;
    if (attr.Key() == kZVGFailed) return kZVGFailed;
    if (isNew) {
        if (p.kind == kChildSuppressed) {
            db.SetColorByIndex("everything", kSuppressedColourIndex);
            db.SetRenderingOptions("attribute lock=color");
        } else if (p.kind == kChildOrphan) {
            db.SetColor("orphan");
            db.SetRenderingOptions("attribute lock=color");
        } else if (p.highlighted || p.colourLock) {
            // The colour value is asked for the planned colour, which may be the highlight's.
            // Without a colourValue function 0 is passed, and no RGB value is recorded.
            SetColorAttributes(p.colour, true, child.colourValue ? child.colourValue(p.colour) : 0);
        } else {
            SetColorAttributes(p.colour, false, 0);
        }
        SetPenAttributes(p.pen, p.penLock);
        // Suppressed entities lock their style although the name says 'u'; the kind letter 's'
        // already tells these segments apart.
        SetStyleAttributes(p.style, p.kind == kChildSuppressed || p.styleLock);
        SetWidthAttributes(p.width, p.widthLocked || p.widthLock);
        if (p.highlighted) SetHighlightCallbacks();
        MakeUnselectableChild();
    }

    // The attribute segment is still open here, so OpenChild places the fill or facet child
    // beneath it.
    long target = attr.Key();
    std::string targetName;
    if (child.drawAsFilled) {
        // The x's reserve the length, since PutHexByte does not extend the string. The low byte,
        // red, goes first: fillRgb 0x000080FF gives "fff8000".
        targetName = "fxxxxxx";
        PutHexByte(targetName, 1, static_cast<unsigned char>(child.fillRgb & 0xFF));
        PutHexByte(targetName, 3, static_cast<unsigned char>((child.fillRgb >> 8) & 0xFF));
        PutHexByte(targetName, 5, static_cast<unsigned char>((child.fillRgb >> 16) & 0xFF));
        const unsigned long rgb = child.fillRgb;
        target = OpenChild(targetName.c_str(), [rgb] {
            ZVGraphicsDB& g = ZVDisplayDB::Get();
            g.SetVisibility("faces = on, lights = off");
            g.SetSelectability("faces = on");
            g.SetHeuristics("no backplane cull, concave polygons, intersecting polygons, polygon crossings, "
                            "no polygon handedness");
            g.SetColorByValue("faces", (rgb & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                              ((rgb >> 16) & 0xFF) / 255.0f);
            MakeUnselectableChild();
        });
    } else if ((child.maskType == 5 && child.closed) || child.maskType == 6 || child.maskType == 7) {
        targetName = "f";
        target = OpenChild(targetName.c_str(), [] {
            ZVGraphicsDB& g = ZVDisplayDB::Get();
            g.SetUserIndex(ZVUserIndex::kFacetChild, ZVGUserValue::Int(1));
            g.SetCallback("draw 3d polyline = DrawFacet");
            MakeUnselectableChild();
        });
    }
    if (child.selectable || target == kZVGFailed) return target;
    // The lookup of "u" is relative to the open segment, so the target is opened once more. The
    // guards are destroyed in reverse order, this one before the attribute segment's.
    ZVOpenSegment targetSeg(target);
    return db.FindSegment("u");
}
