// ZVMLInterpreter's run: notes (NOTE), leader-witness lines (LEADERWIT, LEADERBLANKS) and what a
// text's export adds after its statement (TEXTEXTRA). The exports place the entity with
// "MATRIXA 9, ..." first: the statement builds in that frame.
//
// The level comes as a marker and a handle: 9 followed by an HLEVEL; a marker left out (and its
// handle) means the active level. Arrays left out take the part's settings, as a new note or
// leader made by its command would. Every field is read and checked before anything is made, so
// a refused statement leaves the part as it was.
#include "core/ZVMath.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/settings/zv_string.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVNote.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLIntArrayVar.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>

namespace {

constexpr std::size_t kTextValues = 13;   // adTextAtt
constexpr std::size_t kEntityValues = 8;  // anEntAtt
constexpr int kLevelMarker = 9;
constexpr int kMaxArrowStyle = 8;
// The arrow style of a witness line, which shows no arrowhead.
constexpr unsigned char kNoArrowStyle = 255;
// Points of one leader: more than any drawing needs, few enough to refuse a runaway array.
constexpr std::size_t kMaxLeaderPoints = 1u << 16;

}  // namespace

const std::vector<int>& ZVMLInterpreter::Run::Ints(std::size_t i) {
    const std::string& name = Name(i);
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(name, var, &doc_, ZVMLVars::kLookUp) != 0)
        Fail(Which(i) + ": " + name + " is not defined");
    auto* array = dynamic_cast<ZVMLIntArrayVar*>(var);
    if (!array || array->GetNumDims() != 1) Fail(Which(i) + ": " + name + " is not an INT array");
    const std::size_t count = array->ConvertArraySize();
    ints_.resize(count);
    for (std::size_t k = 0; k < count; ++k)
        if (array->GetValue(static_cast<unsigned>(k), ints_[k]) != 0)
            Fail(Which(i) + ": element " + std::to_string(k) + " of " + name + " cannot be read");
    return ints_;
}

ZVLevel* ZVMLInterpreter::Run::MarkedLevel(std::size_t marker) {
    if (!Given(marker)) {
        if (Given(marker + 1)) Fail(Which(marker) + ": the level marker 9 is missing before the level");
        return LevelArg(marker + 1);
    }
    if (Int(marker) != kLevelMarker) Fail(Which(marker) + ": the level marker 9 expected");
    return LevelArg(marker + 1);  // none after the marker: the active level
}

// The text values of an export: a DOUBLE array of 13 (angle, height, aspect, line spacing, slant,
// justification, path, horizontal and vertical anchor, mirrored, filled, underlined, struck through).
void ZVMLInterpreter::Run::TextValues(std::size_t i, ZVTextAttrib& a) {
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

// The entity values of an export: an INT array of 8 (colour, -, pen, style, -, group, sub-group,
// reference control).
void ZVMLInterpreter::Run::EntityValues(std::size_t i, ZVTextAttrib& a, int& group, int& sub,
                                        std::uint32_t& refControl) {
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

// NOTE text, , , , , 9, level, type, "font", text values, entity values: a note in the frame of the
// last MATRIXA. Type 2 makes a file note (the text is the file's path), 0 and 1 a plain note. The
// text values are a DOUBLE array of 13 (angle, height, aspect, line spacing, slant, justification,
// path, horizontal and vertical anchor, mirrored, filled, underlined, struck through), the entity
// values an INT array of 8 (colour, -, pen, style, -, group, sub-group, reference control).
// Arguments 2 to 4 are leaders, which the export writes none of and a replay does not build;
// a text location in argument 5 is the note commands' form (DoNoteAt).
void ZVMLInterpreter::Run::DoNote(std::string_view text) {
    ReadArgs(text, 1, 11);
    if (Given(4)) {
        DoNoteAt();
        return;
    }
    for (std::size_t k = 1; k < 4; ++k)
        if (Given(k)) Fail(Which(k) + ": leaders are not replayed; leave it empty");
    ZVLevel* level = MarkedLevel(5);
    const int type = IntOr(7, 0);
    if (type < 0 || type > 2) Fail(Which(7) + ": note type 0, 1 or 2 expected");
    // Type 1 holds the text of the file it names, read now.
    const std::string body = type == 1 ? NoteFileText(0) : Text(0);
    ZVNoteAttrib a;
    doc_.HandleNoteAttrib(a, nullptr, true);
    if (Given(8)) a.font = Text(8);
    if (Given(9)) TextValues(9, a);
    int group = 0, sub = 0;
    std::uint32_t refControl = 0;
    if (Given(10)) EntityValues(10, a, group, sub, refControl);
    a.fileNote = type == 2;
    ZVNote* note = doc_.GetGDoc().create<ZVNote>(nullptr, a, placement_, zv_string(body), nullptr, nullptr);
    if (refControl != 0) note->SetRefControl(refControl);
    PlaceInGroup(note, level, group, sub);
}

// LEADERWIT points, arrow style, height, 9, level, colour, group, sub-group, pen: a leader through
// the x, y pairs of the DOUBLE array, its arrowhead at the first point; arrow style -1 makes a
// witness line. With the level marker (an export) the frame is that of the last MATRIXA; without it
// (the leader command's form) the construction plane at the construction depth, where the command
// placed the line. A height, colour or pen left out is the part's.
void ZVMLInterpreter::Run::DoLeaderWit(std::string_view text) {
    ReadArgs(text, 1, 9);
    const std::vector<double>& xy = Doubles(0);
    if (xy.size() % 2 != 0 || xy.size() < 4)
        Fail(Which(0) + ": x, y pairs of at least 2 points expected, the array holds " +
             std::to_string(xy.size()) + " values");
    if (xy.size() / 2 > kMaxLeaderPoints)
        Fail(Which(0) + ": a leader of more than " + std::to_string(kMaxLeaderPoints) + " points");
    g_array<ZVCoord> points;
    for (std::size_t k = 0; k < xy.size(); k += 2) points.push_back(ZVCoord(xy[k], xy[k + 1], 0.0));
    ZVTextAttrib a;
    doc_.HandleTextAttrib(a, nullptr, true);
    const int style = IntOr(1, a.arrowStyle);
    if (style < -1 || style > kMaxArrowStyle) Fail(Which(1) + ": arrow style -1 to 8 expected");
    if (Given(2)) {
        const double height = Number(2);
        if (!(height > 0)) Fail(Which(2) + ": the arrow height must be positive");
        a.arrowHeight = height;
    }
    ZVLevel* level = MarkedLevel(3);
    const ZVEntityAttrib e = Attributes(ActiveOr(5), 1, ActiveOr(8), 1);
    a.entity.basic = e.basic;
    const int group = IntOr(6, 0), sub = IntOr(7, 0);
    ZVStore& store = doc_.GetGDoc();
    ZVMatrix frame = placement_;
    if (!Given(3) && doc_.GetActiveCPlaneMatrix(frame) != 0) frame = ZVMatrix();
    ZVLdrWit* line = nullptr;
    if (style < 0) {
        a.arrowStyle = kNoArrowStyle;
        line = store.create<ZVLdrWit>(nullptr, a, frame, nullptr, ZVWitness(points));
    } else {
        a.arrowStyle = static_cast<unsigned char>(style);
        ZVLeader leader(points, ZVArrowhead());
        leader.AlignArrow();
        line = store.create<ZVLdrWit>(nullptr, a, frame, nullptr, leader, true);
    }
    PlaceInGroup(line, level, group, sub);
}

// TEXTEXTRA text, arrow style, arrow height, superscript scale, leader side: what a text's export
// statement leaves out, given to the text the handle names.
void ZVMLInterpreter::Run::DoTextExtra(std::string_view text) {
    ReadArgs(text, 5, 5);
    auto* handle = HandleVar<ZVMLEntityVar>(0, "an HENTITY");
    const int style = Int(1);
    const double height = Number(2), scale = Number(3);
    const int side = Int(4);
    if (style < 0 || style > kMaxArrowStyle) Fail(Which(1) + ": arrow style 0 to 8 expected");
    if (!(height > 0)) Fail(Which(2) + ": the arrow height must be positive");
    if (!(scale > 0)) Fail(Which(3) + ": the superscript scale must be positive");
    if (side < 0 || side > 2) Fail(Which(4) + ": leader side 0, 1 or 2 expected");
    auto* target = dynamic_cast<ZVText*>(zv_ptr<ZVEntity>(handle->GetEntity()).get());
    if (!target) Fail(Which(0) + ": " + args_[0].text + " refers to no text");
    target->SetArrowStyle(static_cast<unsigned char>(style));
    target->SetArrowHeight(height);
    target->SetSupSubScale(scale);
    target->SetLeaderSide(static_cast<unsigned char>(side));
}

// LEADERBLANKS line, blanks: the blank segments (segment i from point i to i + 1) of the
// leader-witness line the handle names, in an INT array, which its LEADERWIT statement has no
// field for.
void ZVMLInterpreter::Run::DoLeaderBlanks(std::string_view text) {
    ReadArgs(text, 2, 2);
    auto* handle = HandleVar<ZVMLEntityVar>(0, "an HENTITY");
    auto* line = dynamic_cast<ZVLdrWit*>(zv_ptr<ZVEntity>(handle->GetEntity()).get());
    if (!line) Fail(Which(0) + ": " + args_[0].text + " refers to no leader-witness line");
    const std::vector<int>& blanks = Ints(1);
    const long segments = static_cast<long>(line->GetLeader().GetNumPoints()) - 1;
    g_array<int> kept;
    for (const int b : blanks) {
        if (b < 0 || b >= segments)
            Fail(Which(1) + ": a blank segment from 0 to " + std::to_string(segments - 1) +
                 " expected, not " + std::to_string(b));
        kept.push_back(b);
    }
    ZVLeader leader = line->GetLeader();
    leader.SetValues(leader.GetPoints(), &kept);
    (void)line->SetLeader(leader);
}
