/*
 * Lays out, draws and exports the surface-texture symbol from a few stored choices (type, lay
 * direction, texts) rather than from stored lines. SetSymbol condenses those choices into shape_,
 * and GetExportSymbolGeometry turns shape_ and the character height into lines, a circle and text
 * corners whenever it is called. AddToHDB draws that result, while Export writes the choices
 * themselves as a macro statement. Leaders come from the label base class, with UpdateVector
 * placing the shelf they run to. After a change of type, lay or texts SetSymbol has to run, or
 * shape_ keeps its old value.
 */
#include "entities/annotations/ZVSurfaceTexture.h"

#include "core/ZVMath.h"
#include "display/ZVFontManager.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVTextEdit.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>

namespace {

namespace gfx = zv_entity_graphics;

// Both legs start at the origin and rise at 60 degrees to the horizontal. (0.866, 1.5) is the
// middle of the long leg, so a bar from the short leg's end to that point closes an equilateral
// triangle.
constexpr double kLegX = 0.866, kLegY = 1.5;     // the short leg's free end, in character heights
constexpr double kTopX = 1.732, kTopY = 3.0;     // the long leg's free end
constexpr const char* kLayLetters = " = XMCRP";  // by lay direction; 2 is drawn, not written

// The height is passed apart from the attributes because widths are also measured at height 1.
// False means the font could not be set.
bool UseFont(ZVFontManager& fm, const ZVTextAttrib& a, double height) {
    // Each text is placed by its lower-left corner.
    return fm.SetAttrib(a.font.c_str(), height, a.aspect, 0.0, a.lineSpacing, a.justification, a.path,
                        a.slant, a.mirrored, a.filled, a.underlined, a.strikeThrough, 0, 2, a.supSubScale);
}

// Takes its coordinates in character heights; h scales them to the symbol's coordinates.
ZVWitness Segment2(double x1, double y1, double x2, double y2, double h) {
    return ZVWitness(g_array<ZVCoord>{{x1 * h, y1 * h, 0}, {x2 * h, y2 * h, 0}});
}

}  // namespace

ZVSurfaceTexture::ZVSurfaceTexture() = default;

ZVSurfaceTexture::ZVSurfaceTexture(ZVBase* parent, const ZVNoteAttrib& attrib, const ZVMatrix& m,
                                   ZVLocation* base, ZVDispView* view)
    : zv_stored(parent, attrib, m, zv_string(""), base, view) {
    UpdateTextBox();
}

// shape_ starts as the bare type and is only right once SetSymbol has seen the lay direction and
// the texts, so that call needs every member set first.
ZVSurfaceTexture::ZVSurfaceTexture(const ZVNoteAttrib& attrib, const ZVMatrix& m, unsigned char type,
                                   unsigned char layDirection, unsigned char leaderType, double symbolAngle,
                                   const Texts& texts, ZVBase* parent, ZVLocation* base, ZVDispView* view)
    : zv_stored(parent, attrib, m, zv_string(""), base, view),
      symbolAngle_(symbolAngle),
      leaderType_(leaderType),
      type_(type),
      shape_(type),
      layDirection_(layDirection),
      texts_(texts) {
    SetSymbol();
    UpdateTextBox();
}

// The order of the fields is the stored layout and differs from the order in Texts, so it must not
// be rearranged to match. shape_ is stored as well, next to the type it derives from.
void ZVSurfaceTexture::stream(g_stream& s) {
    ZVLabel::stream(s);
    s << symbolAngle_ << leaderType_ << type_ << shape_ << layDirection_;
    s << texts_.maxRoughness << texts_.minRoughness << texts_.waveHeight << texts_.waveSpacing
      << texts_.cutoff << texts_.roughnessSpacing << texts_.materialRemoved;
}

// ---- type, lay and texts

void ZVSurfaceTexture::SetSymbol() {
    // The two roughness texts have no say in the shape. Any of the other five asks for the
    // extension line, and a lay direction counts only when all five are empty. Type 3 with a
    // cutoff gives 3 + 2 = 5; type 3 with just a lay direction gives 3 + 1 = 4; type 0 with the
    // same lay gives 1. Type 6 stays 6 whatever the texts, and a type other than 3 or 6 is shaped
    // as basic.
    backup_geometry();
    bool extension = false, layOnly = false;
    if (!texts_.cutoff.empty() || !texts_.roughnessSpacing.empty() || !texts_.waveHeight.empty() ||
        !texts_.waveSpacing.empty() || !texts_.materialRemoved.empty()) {
        extension = true;
    } else {
        layOnly = layDirection_ != 0;
    }
    const unsigned char extra = extension ? 2 : layOnly ? 1 : 0;
    if (type_ == 3)
        shape_ = static_cast<unsigned char>(3 + extra);
    else if (type_ == 6)
        shape_ = 6;
    else
        shape_ = extra;
}

void ZVSurfaceTexture::SetType(unsigned char type) {
    // Called before the member changes, since the call inside SetSymbol comes when type_ already
    // holds the new value.
    backup_geometry();
    type_ = type;
    SetSymbol();
}

void ZVSurfaceTexture::SetLeaderType(unsigned char type) {
    backup_geometry();
    leaderType_ = type;
    SetSymbol();
}

void ZVSurfaceTexture::SetLayDirection(unsigned char direction) {
    backup_geometry();
    layDirection_ = direction;
    SetSymbol();
    UpdateAll();
}

void ZVSurfaceTexture::SetText(const Texts& texts) {
    backup_geometry();
    texts_ = texts;
    SetSymbol();
    UpdateAll();
}

// ---- geometry

double ZVSurfaceTexture::TextWidth(const std::string& text, double height) const {
    ZVTextAttrib a;
    GetAttrib(a);
    ZVFontManager fm;
    // The font is tried before the empty text is answered, so that an empty text can serve as a
    // test for the font: -1 without one, 0 with one.
    if (!UseFont(fm, a, height)) return -1;
    if (text.empty()) return 0;
    double w = 0, h = 0;
    if (!fm.GetTextExtent(text.c_str(), &w, &h) || !std::isfinite(w)) return 0;
    // The measured extent is scaled here by height and aspect; a failed or non-finite measurement
    // has already given 0.
    return w * height * a.aspect;
}

void ZVSurfaceTexture::ExtendedLine(g_array<ZVCoord>& points, double height) const {
    double length = 3.0;
    // Measured at height 1, so the widths are in character heights like the constants. The line is
    // as long as the wider of the two texts, but at least 3. A cutoff 4.2 wide at height 2 gives a
    // line from (3.464, 6) to (11.864, 6).
    const double cutoff = TextWidth(texts_.cutoff, 1.0), spacing = TextWidth(texts_.waveSpacing, 1.0);
    if (cutoff < 0 || spacing < 0)
        length = 3.0;
    else
        length = std::max({3.0, cutoff, spacing});
    points.push_back(ZVCoord(kTopX * height, kTopY * height, 0));
    points.push_back(ZVCoord((length + kTopX) * height, kTopY * height, 0));
}

std::string ZVSurfaceTexture::Shown(int flag) const {
    switch (flag) {
        case 0:
            return texts_.maxRoughness;
        case 1:
            return texts_.minRoughness;
        case 2:
            return texts_.cutoff;
        case 3:
            return texts_.roughnessSpacing;
        case 4:
            // Direction 2 gives no text because its sign is made of lines; 0 and values above 7
            // give none either, which also keeps the index inside kLayLetters.
            return layDirection_ >= 1 && layDirection_ <= kMaxLayDirection && layDirection_ != 2
                       ? std::string(1, kLayLetters[layDirection_])
                       : std::string();
        case 5:
            return texts_.waveHeight;
        case 6:
            // The separator belongs to the spacing text, so it appears only when a wave height
            // stands before it.
            return texts_.waveHeight.empty() ? texts_.waveSpacing : " - " + texts_.waveSpacing;
        case 7:
            return texts_.materialRemoved;
        default:
            return {};
    }
}

int ZVSurfaceTexture::GetExportSymbolGeometry(g_array<ZVWitness>& lines, g_array<ZVWitnessArc>& arcs,
                                              g_array<ZVCoord>* positions, std::array<bool, 8>* shown,
                                              std::string* layLetter) const {
    const double h = GetHeight();
    lines.push_back(Segment2(-kLegX, kLegY, 0, 0, h));
    lines.push_back(Segment2(0, 0, kTopX, kTopY, h));
    // Only shape 1 has this half-character bar; its closed counterpart, shape 4, gets the full
    // extension line below.
    if (shape_ == 1) lines.push_back(Segment2(kTopX, kTopY, kTopX + 0.5, kTopY, h));
    if (shape_ >= 3 && shape_ <= 5) lines.push_back(Segment2(-kLegX, kLegY, kLegX, kLegY, h));
    if (shape_ == 2 || shape_ == 4 || shape_ == 5) {
        g_array<ZVCoord> ext;
        ExtendedLine(ext, h);
        lines.push_back(ZVWitness(ext));
    }
    // With its centre one character height above the origin and a radius of half that, the circle
    // just touches both legs.
    if (shape_ == 6) arcs.push_back(ZVWitnessArc(ZVCoord(0, h, 0), 0.5 * h, 0.0, 2 * ZVMath::PI));
    const bool notCircle = shape_ != 6;
    if (layDirection_ == 2 && notCircle) {
        lines.push_back(Segment2(1.45, 0.5, 1.45, 1.5, h));
        lines.push_back(Segment2(1.2, 0.5, 1.7, 0.5, h));
    }
    // Lines and arcs are already appended at this point, so callers without a use for texts still
    // get the whole drawing.
    if (!positions || !shown) return -2;
    if (TextWidth("", h) < 0) return -1;
    const auto width = [&](const std::string& t) { return std::max(0.0, TextWidth(t, h)); };
    std::array<bool, 8>& on = *shown;
    on[0] = !texts_.maxRoughness.empty();
    on[1] = !texts_.minRoughness.empty();
    on[2] = !texts_.cutoff.empty() && notCircle;
    on[3] = !texts_.roughnessSpacing.empty() && notCircle;
    on[4] = !Shown(4).empty() && notCircle;
    on[5] = !texts_.waveHeight.empty() && notCircle;
    on[6] = !texts_.waveSpacing.empty() && notCircle;
    on[7] = !texts_.materialRemoved.empty() && shape_ >= 3 && shape_ <= 5;
    // The roughness texts and the removal text are placed by their right ends, so their widths are
    // subtracted: at h = 2 a roughness 1 wide starts at x = 1.4 - 1 = 0.4. The wave spacing starts
    // where the wave height ends.
    const ZVCoord at[8] = {
        {0.7 * h - width(texts_.maxRoughness), 3 * h, 0},
        {0.7 * h - width(texts_.minRoughness), 1.8 * h, 0},
        {1.7 * h, 1.8 * h, 0},
        {2.25 * h, 0.5 * h, 0},
        {1.2 * h, 0.5 * h, 0},
        {1.55 * h, 3.2 * h, 0},
        {1.55 * h + width(texts_.waveHeight), 3.2 * h, 0},
        {-h - width(texts_.materialRemoved), 0.5 * h, 0},
    };
    // Positions are packed: a hidden text leaves no gap, so a reader has to step through them with
    // a counter of its own, not with the flag.
    for (int flag = 0; flag < 8; ++flag)
        if (on[static_cast<std::size_t>(flag)]) positions->push_back(at[flag]);
    if (layLetter) *layLetter = Shown(4);
    return 0;
}

// ---- layout and display

void ZVSurfaceTexture::UpdateVector(const ZVCoord& offset) {
    backup_geometry();
    const double h = GetHeight();
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    ZVCoord located(0, 0, 0);
    const bool right = ShelfOnRight(offset, true, &located);
    // The shelf runs half a character below the box's top. With h = 2, the right edge at 10 and
    // the top at 8, it lies at y = 7 from x = 4 to x = 14. The side only decides which end comes
    // last, and that is the end the leaders run to.
    const double y = ul.y() - h / 2;
    const ZVCoord inner(lr.x() - 3 * h, y, located.z()), outer(lr.x() + 2 * h, y, located.z());
    if (right)
        SetShelf(inner, outer);
    else
        SetShelf(outer, inner);
    // Must precede the underline and the loop, which both work on the leaders present.
    AddLeadersForLocations(true);

    // LayUnderline has laid out leader 0 itself when it returns true, so the loop must not run it
    // again.
    const unsigned first = LayUnderline() ? 1 : 0;
    for (unsigned i = first; i < GetNumLeaders(); ++i) UpdateLeader(i, offset);
}

int ZVSurfaceTexture::AddToHDB(bool ref) {
    if (ref) return 0;
    // The text entity's display makes the segment; the note's own text is never drawn.
    const int result = ZVText::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVGraphicsDB& db = gfx::DB();
    g_array<ZVWitness> lines;
    g_array<ZVWitnessArc> arcs;
    g_array<ZVCoord> positions;
    std::array<bool, 8> shown{};
    std::string letter;
    const int geometry = GetExportSymbolGeometry(lines, arcs, &positions, &shown, &letter);
    for (const ZVWitness& line : lines) (void)line.AddToHDB();
    if (!arcs.empty()) {
        // Keeps the circle an outline.
        db.SetVisibility("faces=off");
        for (const ZVWitnessArc& arc : arcs) (void)arc.AddToHDB();
    }
    // Without a font the lines and circle already drawn stay, but texts and leaders are skipped.
    if (geometry != 0) return 0;
    ZVTextAttrib a;
    GetAttrib(a);
    ZVFontManager fm;
    if (!UseFont(fm, a, a.height)) return 0;
    std::size_t next = 0;
    for (int flag = 0; flag < 8; ++flag) {
        if (!shown[static_cast<std::size_t>(flag)]) continue;
        const ZVCoord& p = positions[next++];
        (void)fm.DrawTextA(Shown(flag).c_str(),
                           HPoint(static_cast<float>(p.x()), static_cast<float>(p.y()), 0.0f));
    }
    if (!GetLeaders().empty()) DrawLeaders();
    return result;
}

// ---- reports, sheet and export

std::string ZVSurfaceTexture::GetTypeString() const {
    return ZVWinApp::LoadString(332);
}

int ZVSurfaceTexture::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVLabel::AddToTree(node, item);
    node->InsertItem("Symbol Angle", item, symbolAngle_);
    node->InsertItem("Leader type", item, static_cast<int>(leaderType_));
    // "Symbol" shows the type that was set, "Type" the shape derived from it.
    node->InsertItem("Symbol", item, static_cast<int>(type_));
    node->InsertItem("Type", item, static_cast<int>(shape_));
    node->InsertItem("Lay Symbol", item, static_cast<int>(layDirection_));
    node->InsertItem("Roughness 1", item, texts_.maxRoughness.c_str());
    node->InsertItem("Roughness 2", item, texts_.minRoughness.c_str());
    node->InsertItem("Roughness Spacing", item, texts_.roughnessSpacing.c_str());
    node->InsertItem("Max Wave Height", item, texts_.waveHeight.c_str());
    node->InsertItem("Max Wave Spacing", item, texts_.waveSpacing.c_str());
    node->InsertItem("Cut Off", item, texts_.cutoff.c_str());
    node->InsertItem("Material Removed", item, texts_.materialRemoved.c_str());
    return 0;
}

Events ZVSurfaceTexture::Edit(const ZVCoord&) {
    return ZVTextEdit::Run(ZVTextEdit::Sheet::SurfaceTexture, *this, static_cast<Events>(0));
}

// Replaces the content of out. It writes type_ rather than shape_, since the shape follows from
// the other fields. The position of each text carries its meaning, so empty ones are still written
// as "".
void ZVSurfaceTexture::GetMacroString(std::string& out) const {
    const auto q = [](const std::string& t) { return ", \"" + EscapeMacroString(t) + "\""; };
    out = "SURFACETEXTURE " + std::to_string(type_) + ", " + std::to_string(layDirection_) + ", " +
          std::to_string(leaderType_) + ", " + FormatMacroNumber(symbolAngle_, 0) + q(texts_.maxRoughness) +
          q(texts_.minRoughness) + q(texts_.cutoff) + q(texts_.roughnessSpacing) + q(texts_.waveHeight) +
          q(texts_.waveSpacing) + q(texts_.materialRemoved);
}

int ZVSurfaceTexture::Export(ZVStdioFile* file, unsigned char flag, int option) {
    // Goes straight to the text's export, passing over the label's, whose LABEL statement would
    // describe a different entity.
    ZVText::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    const auto n = [](double v) { return FormatMacroNumber(v, 0); };
    const ZVLevel* level = GetLevel();
    std::string statement;
    GetMacroString(statement);
    // The symbol's own origin, taken to world coordinates, is the point the statement places it
    // at.
    ZVCoord origin(0, 0, 0);
    ToWorld(origin);
    std::string out = statement + ", , " + n(origin.x()) + ", " + n(origin.y()) + ", " + n(origin.z()) +
                      ", 9, " + (level ? level->GetZVMLLevelName() : std::string()) + ", \"" +
                      EscapeMacroString(GetFont()) + "\", adTextAtt, anEntAtt\n\n";
    // What the statement has no field for, before the arrows that are laid out with it.
    out += "CLEAR hText\nHENTITY hText\nLASTENT hText\nTEXTEXTRA hText, " + std::to_string(GetArrowStyle()) +
           ", " + n(GetArrowHeight()) + ", " + n(GetSupSubScale()) + ", " + std::to_string(GetLeaderSide()) +
           "\n\n";
    // One block per leader, each fetching the last entity into its handle again. Only the tip is
    // written, in world coordinates; the shelf is not.
    for (const ZVLeader& leader : GetLeaders()) {
        ZVCoord tip = leader.GetTip();
        ToWorld(tip);
        out += "CLEAR hSurfText\nHENTITY hSurfText\nLASTENT hSurfText\nSURFTEXTADDARROW hSurfText, , " +
               n(tip.x()) + ", " + n(tip.y()) + ", " + n(tip.z()) + "\n";
    }
    file->WriteString(out);
    return -1;
}
