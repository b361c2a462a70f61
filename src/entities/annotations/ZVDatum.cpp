#include "entities/annotations/ZVDatum.h"

#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "entities/annotations/detail/ZVSymbolStringFont.h"
#include "entities/locations/ZVLocation.h"
#include "entities/text/ZVTextEdit.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

namespace {
namespace font = zv_symbol_font;
}  // namespace

ZVDatum::ZVDatum() = default;

ZVDatum::ZVDatum(ZVBase* parent, const ZVTextAttrib& attrib, const char* letter, unsigned char standard,
                 const ZVMatrix& m, ZVLocation* base, ZVDispView* view)
    : zv_stored(parent, attrib, m, base, view), letter_(letter ? letter : ""), standard_(standard) {
    SetArrowStyle(standard_ == 1 ? 1 : 5);
    UpdateTextBox();
}

void ZVDatum::stream(g_stream& s) {
    ZVText::stream(s);
    const bool old = s.type_version(ZVText::Type) == 1;
    s << letter_ << standard_ << attachment_;
    leader_.stream(s, old);
    witness_.stream(s, old);
    s << leaderLoc_;
    if (old && s.is_reading() && s.ok()) {
        ZVBasicAttrib leader, arrow;
        leader.colour = ZVWitness::s_ucLastColor, leader.pen = ZVWitness::s_ucLastPen;
        arrow.colour = ZVArrowhead::s_ucLastColor, arrow.pen = ZVArrowhead::s_ucLastPen;
        SetLeaderAttrib(leader);
        SetArrowAttrib(arrow);
        ZVText::SetArrowStyle(ZVArrowhead::s_ucLastStyle);
    }
}

bool ZVDatum::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVText::OnAddToDocument(doc)) return false;
    if (ZVLocation* l = leaderLoc_.get()) l->OnAddToDocument(doc);
    return true;
}

Events ZVDatum::Edit(const ZVCoord&) {
    return ZVTextEdit::Run(ZVTextEdit::Sheet::Datum, *this, static_cast<Events>(0));
}

std::string ZVDatum::GetTypeString() const {
    return ZVWinApp::LoadString(321);
}

void ZVDatum::SetText(const char* letter) {
    backup_geometry();
    letter_ = letter ? letter : "";
    UpdateTextBox();
    UpdateAll();
}

void ZVDatum::SetStandard(unsigned char standard) {
    backup_geometry();
    standard_ = standard;
    SetArrowStyle(standard_ == 1 ? 1 : 5);
    UpdateTextBox();
    UpdateAll();
}

int ZVDatum::SetAttachment(unsigned char attachment) {
    backup_geometry();
    if (attachment > 7) {
        attachment_ = 0;
        return 29;
    }
    attachment_ = attachment;
    UpdateAll();
    return 0;
}

void ZVDatum::Update(const ZVBase* changed) {
    backup_geometry();
    ZVText::Update(changed);
    UpdateTextBox();
    UpdateAll();
}

double ZVDatum::LetterWidth() const {
    ZVFontManager fm;
    if (!font::Use(fm, *this)) return 0;
    zv_string s;
    s.AddEntry(ZVSSymbol::Text, letter_.c_str());
    double w = 0, h = 0;
    font::Measure(fm, *this, s, w, h);
    return w;
}

double ZVDatum::GetBoxWidth() const {
    const double g = NominalWidth(), wl = LetterWidth();
    return wl >= g ? wl + GetAspect() * GetHeight() : g;
}

void ZVDatum::UpdateTextBox() {
    const double h = GetHeight();
    const double w = std::max(NominalWidth(), LetterWidth());
    SetTextBox(ZVCoord(0, 0, 0), ZVCoord(w, 0, 0), ZVCoord(0, -2 * h, 0), ZVCoord(w, -2 * h, 0));
}

int ZVDatum::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVText::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVFontManager fm;
    if (!font::Use(fm, *this)) return result;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const double h = GetHeight();
    const double g = GetBoxWidth();
    zv_string s;
    s.AddEntry(ZVSSymbol::Text, letter_.c_str());
    font::Draw(fm, s, (g - LetterWidth()) / 2, -1.5 * h);
    if (standard_ == 1) {
        db.InsertLine(0.25 * h, -h, 0, 0.75 * h, -h, 0);
        db.InsertLine(3.25 * h, -h, 0, 3.75 * h, -h, 0);
    }
    db.InsertLine(0, 0, 0, 0, -2 * h, 0);
    db.InsertLine(g, 0, 0, g, -2 * h, 0);
    db.InsertLine(0, 0, 0, g, 0, 0);
    db.InsertLine(0, -2 * h, 0, g, -2 * h, 0);
    {
        const long key = GetLeaderSegment();
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        (void)leader_.ZVWitness::AddToHDB();
        (void)witness_.AddToHDB();
        if (opened) db.CloseSegment();
    }
    if (leader_.GetNumPoints() > 1) {
        const long key = GetArrowSegment();
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        (void)leader_.AddArrowheadToHDB(GetArrowStyle(), GetArrowHeight());
        if (opened) db.CloseSegment();
    }
    return result;
}
