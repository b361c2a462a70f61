// ZVMLInterpreter's run: labels (LABEL), surface-texture symbols (SURFACETEXTURE) and their leaders
// (SURFTEXTADDARROW), as the exports write them. Like the note statements they build in the frame
// of the last MATRIXA, take the level as the marker 9 and a handle, and read every field before
// anything is made, so that a refused statement leaves the part as it was.
#include "core/ZVMath.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/settings/zv_string.h"
#include "entities/structure/ZVLevel.h"
#include "entities/locations/ZVLocation.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kTextValues = 13;   // adTextAtt
constexpr std::size_t kEntityValues = 8;  // anEntAtt
constexpr int kMaxArrowStyle = 8;
constexpr std::size_t kMaxLeaders = 1u << 12;
constexpr std::size_t kMaxLeaderPoints = 1u << 16;
constexpr int kMaxSurfaceType = 6;

}  // namespace

void ZVMLInterpreter::Run::AnnotationTextValues(std::size_t i, ZVTextAttrib& a) {
    if (!Given(i)) return;
    const std::vector<double>& v = Doubles(i);
    if (v.size() != kTextValues)
        Fail(Which(i) + ": " + std::to_string(kTextValues) + " text values expected, the array holds " +
             std::to_string(v.size()));
    if (!(v[1] > 0)) Fail(Which(i) + ": the text height must be positive");
    if (!(v[2] > 0)) Fail(Which(i) + ": the text aspect must be positive");
    const auto byte = [&](std::size_t k, int most, const char* what) {
        if (v[k] != std::floor(v[k]) || v[k] < 0 || v[k] > most)
            Fail(Which(i) + ": the " + what + " must be a whole number from 0 to " + std::to_string(most));
        return static_cast<unsigned char>(v[k]);
    };
    a.angle = ZVMath::Normalize(v[0]);
    a.height = v[1];
    a.aspect = v[2];
    a.lineSpacing = v[3];
    a.slant = v[4];
    a.justification = byte(5, 2, "justification");
    a.path = byte(6, 3, "text path");
    a.horzAlign = byte(7, 2, "horizontal anchor");
    a.vertAlign = byte(8, 2, "vertical anchor");
    a.mirrored = byte(9, 1, "mirrored flag") != 0;
    a.filled = byte(10, 1, "filled flag") != 0;
    a.underlined = byte(11, 1, "underlined flag") != 0;
    a.strikeThrough = byte(12, 1, "struck-through flag") != 0;
    a.arrowHeight = a.secondArrowHeight = a.height;
}

void ZVMLInterpreter::Run::AnnotationEntityValues(std::size_t i, ZVTextAttrib& a, int& group, int& sub,
                                                  std::uint32_t& refControl) {
    group = sub = 0;
    refControl = 0;
    if (!Given(i)) return;
    const std::vector<int> v = Ints(i);
    if (v.size() != kEntityValues)
        Fail(Which(i) + ": " + std::to_string(kEntityValues) + " entity values expected, the array holds " +
             std::to_string(v.size()));
    const ZVEntityAttrib e = Attributes(v[0], v[3], v[2], v[4]);
    a.entity.basic = e.basic;
    group = v[5];
    sub = v[6];
    if (v[7] < 0) Fail(Which(i) + ": the reference control must not be negative");
    refControl = static_cast<std::uint32_t>(v[7]);
}

// LABEL text, side, points, lengths, , , , , 9, level, arrow style, height, "font", text values,
// entity values: a label in the frame of the last MATRIXA. The INT array holds each leader's point
// count, the DOUBLE array the leaders' x, y pairs one after the other, each from the shelf to the
// arrow tip. The twelfth value (the character height as a whole number) is read and not used: the
// height comes with the text values. Arguments 5 to 8 are the locations the label command gives;
// the export writes none. A text location in argument 7 is the label command's form (DoLabelAt).
void ZVMLInterpreter::Run::DoLabel(std::string_view text) {
    ReadArgs(text, 1, 15);
    if (Given(6)) {
        DoLabelAt();
        return;
    }
    const std::string body = Text(0);
    const int side = IntOr(1, 2);
    if (side < 0 || side > 2) Fail(Which(1) + ": leader side 0, 1 or 2 expected");
    g_array<ZVLeader> leaders;
    if (Given(2) || Given(3)) {
        if (!Given(2) || !Given(3))
            Fail(Which(Given(2) ? 3 : 2) + ": the points and the lengths go together");
        const std::vector<int> lengths = Ints(3);
        const std::vector<double> xy = Doubles(2);
        if (lengths.size() > kMaxLeaders)
            Fail(Which(3) + ": more than " + std::to_string(kMaxLeaders) + " leaders");
        std::size_t total = 0;
        for (std::size_t k = 0; k < lengths.size(); ++k) {
            if (lengths[k] < 2 || static_cast<std::size_t>(lengths[k]) > kMaxLeaderPoints)
                Fail(Which(3) + ": leader " + std::to_string(k) + " must have 2 to " +
                     std::to_string(kMaxLeaderPoints) + " points");
            total += static_cast<std::size_t>(lengths[k]);
        }
        if (xy.size() != 2 * total)
            Fail(Which(2) + ": " + std::to_string(2 * total) +
                 " values for the leaders' points expected, the array holds " + std::to_string(xy.size()));
        std::size_t at = 0;
        for (const int length : lengths) {
            g_array<ZVCoord> points;
            for (int k = 0; k < length; ++k, at += 2) points.push_back(ZVCoord(xy[at], xy[at + 1], 0.0));
            std::reverse(points.begin(), points.end());  // tip first
            ZVLeader leader(points, ZVArrowhead());
            leader.AlignArrow();
            leaders.push_back(leader);
        }
    }
    for (std::size_t k = 4; k < 8; ++k)
        if (Given(k)) Fail(Which(k) + ": leader locations are not replayed; leave it empty");
    ZVLevel* level = MarkedLevel(8);
    ZVNoteAttrib a;
    doc_.HandleNoteAttrib(a, nullptr, true);
    const int style = IntOr(10, a.arrowStyle);
    if (style < 0 || style > kMaxArrowStyle) Fail(Which(10) + ": arrow style 0 to 8 expected");
    if (Given(11)) (void)Number(11);
    if (Given(12)) a.font = Text(12);
    AnnotationTextValues(13, a);
    int group = 0, sub = 0;
    std::uint32_t refControl = 0;
    AnnotationEntityValues(14, a, group, sub, refControl);
    a.leaderSide = static_cast<unsigned char>(side);
    a.arrowStyle = static_cast<unsigned char>(style);
    a.fileNote = false;
    ZVLabel* label =
        doc_.GetGDoc().create<ZVLabel>(nullptr, a, placement_, zv_string(body), nullptr, ZVWitness(), leaders,
                                       std::vector<ZVLocation*>(), nullptr);
    if (refControl != 0) label->SetRefControl(refControl);
    PlaceInGroup(label, level, group, sub);
}

// SURFACETEXTURE type, lay, leader type, angle, seven texts, , x, y, z, 9, level, "font", text
// values, entity values: a surface-texture symbol at the world point, in the frame of the last
// MATRIXA moved there. The texts in the order maximum and minimum roughness, cut-off, roughness
// spacing, wave height, wave spacing, material removed; one left out is empty. Argument 12 is the
// location the command gives; the export writes none: with it, and nothing after it, the symbol
// stands in the active construction plane with its base at a copy of the location.
void ZVMLInterpreter::Run::DoSurfaceTexture(std::string_view text) {
    ReadArgs(text, 12, 20);
    const bool atLocation = Given(11);
    if (atLocation && args_.size() > 12) Fail(Which(12) + ": nothing is read after the symbol's location");
    if (!atLocation && args_.size() < 15)
        Fail(std::string("SURFACETEXTURE needs 15 arguments without a location, not ") + std::to_string(args_.size()));
    const int type = Int(0), lay = Int(1), leaderType = Int(2);
    if (type < 0 || type > kMaxSurfaceType) Fail(Which(0) + ": symbol type 0 to 6 expected");
    if (lay < 0 || lay > ZVSurfaceTexture::kMaxLayDirection)
        Fail(Which(1) + ": lay direction 0 to 7 expected");
    if (leaderType < 0 || leaderType > 255) Fail(Which(2) + ": leader type 0 to 255 expected");
    const double angle = NumberOr(3, 0.0);
    ZVSurfaceTexture::Texts texts;
    std::string* const fields[] = {&texts.maxRoughness,     &texts.minRoughness, &texts.cutoff,
                                   &texts.roughnessSpacing, &texts.waveHeight,   &texts.waveSpacing,
                                   &texts.materialRemoved};
    for (std::size_t k = 0; k < 7; ++k)
        if (Given(4 + k)) *fields[k] = Text(4 + k);
    if (atLocation) {
        ZVLevel* level = MarkedLevel(12);
        ZVLocation* base = CopiedLocation(11);
        ZVNoteAttrib a;
        doc_.HandleNoteAttrib(a, nullptr, true);
        a.fileNote = false;
        const ZVMatrix frame = CPlane();
        ZVCoord p;
        (void)base->GetCoord(p);
        ZVSurfaceTexture* symbol = doc_.GetGDoc().create<ZVSurfaceTexture>(
            a, frame, static_cast<unsigned char>(type), static_cast<unsigned char>(lay),
            static_cast<unsigned char>(leaderType), angle, texts, nullptr, nullptr, nullptr);
        symbol->MoveBase(frame, p);
        (void)symbol->SetBaseLoc(base);
        PlaceInGroup(symbol, level, 0, 0);
        return;
    }
    const ZVCoord at(Number(12), Number(13), Number(14));
    ZVLevel* level = MarkedLevel(15);
    ZVNoteAttrib a;
    doc_.HandleNoteAttrib(a, nullptr, true);
    if (Given(17)) a.font = Text(17);
    AnnotationTextValues(18, a);
    int group = 0, sub = 0;
    std::uint32_t refControl = 0;
    AnnotationEntityValues(19, a, group, sub, refControl);
    a.fileNote = false;
    ZVMatrix m = placement_;
    m.TranslateTo(at);
    ZVSurfaceTexture* symbol = doc_.GetGDoc().create<ZVSurfaceTexture>(
        a, m, static_cast<unsigned char>(type), static_cast<unsigned char>(lay),
        static_cast<unsigned char>(leaderType), angle, texts, nullptr, nullptr, nullptr);
    if (refControl != 0) symbol->SetRefControl(refControl);
    PlaceInGroup(symbol, level, group, sub);
}

// SURFTEXTADDARROW symbol, location, x, y, z: a leader of the symbol the handle names, its arrow
// at the location's point when a location handle is given, else at the world point.
void ZVMLInterpreter::Run::DoSurfTextAddArrow(std::string_view text) {
    ReadArgs(text, 2, 5);
    auto* handle = HandleVar<ZVMLEntityVar>(0, "an HENTITY");
    ZVLocation* location = nullptr;
    if (Given(1)) {
        location = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(1, "an HLOCATION")->GetLocation());
        if (!location) Fail(Which(1) + ": " + args_[1].text + " refers to no location");
    }
    ZVCoord tip;
    if (!location || Given(2) || Given(3) || Given(4))
        tip = ZVCoord(Number(2), Number(3), Number(4));
    else if (location->GetCoord(tip) == ZVLocation::Lost)
        Fail(Which(1) + ": the location has lost its entity");
    auto* symbol = dynamic_cast<ZVSurfaceTexture*>(zv_ptr<ZVEntity>(handle->GetEntity()).get());
    if (!symbol) Fail(Which(0) + ": " + args_[0].text + " refers to no surface-texture symbol");
    symbol->FromWorld(tip);
    ZVLeader leader(g_array<ZVCoord>{tip, tip}, ZVArrowhead());
    symbol->AddLeader(leader, location);
}
