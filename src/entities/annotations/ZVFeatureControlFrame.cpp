/*
 * Builds the rows of a geometric tolerance frame as a list of lines and strings, and keeps the
 * datum letters they show. One routine, Layout, computes positions for drawing and for measuring
 * alike: Pieces and AddToHDB give it a list to fill, UpdateSize passes none and keeps only the
 * width. A DatumRef holds up to two datums together with a ready string of their letters; when a
 * datum changes, PreUpdate tells whether the reference names it and Update rebuilds the string.
 * Rows are then measured again through UpdateSize, since updating the letters leaves width_ alone.
 */
#include "entities/annotations/ZVFeatureControlFrame.h"

#include "display/ZVDisplayDB.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/annotations/detail/ZVSymbolStringFont.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"

#include <cstdio>

namespace {

namespace font = zv_symbol_font;
using namespace ZVSSymbol;

ZVSSymbolType ValidCondition(ZVSSymbolType c) {
    // A value outside MMC to LMC becomes 0, no condition, rather than being refused.
    return c >= MMC && c <= LMC ? c : 0;
}

void Line(double x1, double y1, double x2, double y2) {
    ZVDisplayDB::Get().InsertLine(x1, y1, 0, x2, y2, 0);
}

}  // namespace

// ---- datum references

DatumRef::DatumRef(ZVDatum* first, const char* firstLetter, ZVSSymbolType firstCondition, ZVDatum* second,
                   const char* secondLetter, ZVSSymbolType secondCondition)
    : firstCondition_(ValidCondition(firstCondition)), secondCondition_(ValidCondition(secondCondition)) {
    first_.set_raw(first);
    second_.set_raw(second);
    // A datum's own letter wins over the letter passed in. The string has a fixed shape that
    // GetData and Update rely on: entry 0 is the first letter, 1 the dash, 2 the second letter, so
    // A alone gives one entry and A-B gives three.
    text_.AddEntry(firstCondition_, first ? first->GetText().c_str() : firstLetter);
    if (second) {
        text_.AddEntry(Dash, nullptr);
        text_.AddEntry(secondCondition_, second->GetText().c_str());
    } else if (secondLetter) {
        text_.AddEntry(Dash, nullptr);
        text_.AddEntry(secondCondition_, secondLetter);
    }
}

ZVDatum* DatumRef::GetFirstDatum() const {
    return first_.get();
}
ZVDatum* DatumRef::GetSecondDatum() const {
    return second_.get();
}

int DatumRef::GetData(ZVDatum*& first, std::string& firstLetter, ZVSSymbolType& firstCondition,
                      ZVDatum*& second, std::string& secondLetter, ZVSSymbolType& secondCondition) const {
    first = first_.get();
    second = second_.get();
    firstCondition = firstCondition_;
    secondCondition = secondCondition_;
    const int n = text_.GetNumEntries();
    // The letters come from the string, not from the datums, so after a datum's letter changes
    // they stay the old ones until Update has run.
    firstLetter = n >= 1 ? text_.GetText(0) : "";
    secondLetter = n >= 3 ? text_.GetText(2) : "";
    return 0;
}

bool DatumRef::PreUpdate(const ZVBase* changed) const {
    // Null matches no reference, so a frame's Update with null rebuilds nothing.
    if (!changed) return false;
    const GAtom* c = changed;
    return (first_.get() && c == first_.get()) || (second_.get() && c == second_.get());
}

void DatumRef::Build(const std::string& first, const std::string& second) {
    text_.ClearEntries();
    text_.AddEntry(firstCondition_, first.c_str());
    // An empty second letter drops the dash too, leaving a single entry.
    if (!second.empty()) {
        text_.AddEntry(Dash, nullptr);
        text_.AddEntry(secondCondition_, second.c_str());
    }
}

void DatumRef::Update(const ZVBase*) {
    const int n = text_.GetNumEntries();
    // The letters are copied out before Build, which clears the string they may come from. Without
    // a datum the letter already in the string is kept.
    const std::string first = first_.get() ? first_->GetText() : (n >= 1 ? text_.GetText(0) : "");
    const std::string second = second_.get() ? second_->GetText() : (n == 3 ? text_.GetText(2) : "");
    Build(first, second);
}

void DatumRef::AddRef(ZVGeoTol* tolerance) const {
    if (!tolerance) return;
    // Makes the tolerance a dependent of both datums, which is how a new letter reaches the frame.
    // A datum named in both places gets two calls.
    if (ZVDatum* d = first_.get()) d->add_reference(tolerance);
    if (ZVDatum* d = second_.get()) d->add_reference(tolerance);
}

bool DatumRef::OnAddToDocument(ZVDocumentContext* doc) const {
    if (ZVDatum* d = second_.get()) d->OnAddToDocument(doc);
    if (ZVDatum* d = first_.get()) d->OnAddToDocument(doc);
    return true;
}

bool DatumRef::operator==(const DatumRef& o) const {
    // Datums are compared by identity: two references that both read A but name different datums
    // are unequal.
    return first_.get() == o.first_.get() && second_.get() == o.second_.get() &&
           firstCondition_ == o.firstCondition_ && secondCondition_ == o.secondCondition_ && text_ == o.text_;
}

void DatumRef::stream(g_stream& s) {
    // The same statements read and write, so the order here is the stored format.
    s << first_ << second_ << firstCondition_ << secondCondition_;
    text_.stream(s);
}

// ---- rows

FeatureControlFrame::FeatureControlFrame(unsigned char frameType, ZVSSymbolType symbol,
                                         ZVSSymbolType modifier, const char* tolerance,
                                         ZVSSymbolType materialCondition, bool projected, bool statistical,
                                         bool freeState, bool tangentPlane, bool envelope, bool reciprocity)
    : frameType_(frameType),
      symbol_(symbol),
      modifier_(modifier),
      tolerance_(tolerance ? tolerance : ""),
      materialCondition_(materialCondition),
      projected_(projected),
      statistical_(statistical),
      freeState_(freeState),
      tangentPlane_(tangentPlane),
      envelope_(envelope),
      reciprocity_(reciprocity) {}

void FeatureControlFrame::SetSymbolType(ZVSSymbolType symbol) {
    // A symbol outside the range is ignored and the old one kept; the two setters below treat bad
    // values the same way.
    if (symbol >= TruePosition && symbol <= TotalRunout) symbol_ = symbol;
}

void FeatureControlFrame::SetToleranceModifier(ZVSSymbolType modifier) {
    if (modifier <= ControlledRadius) modifier_ = modifier;
}

void FeatureControlFrame::SetMaterialCondition(ZVSSymbolType condition) {
    if (condition == 0 || (condition >= MMC && condition <= LMC)) materialCondition_ = condition;
}

int FeatureControlFrame::AddDatum(const DatumRef& ref, int index) {
    if (index == -1) {
        datums_.push_back(ref);
        return 0;
    }
    // Inserting moves the later references back, and the index may equal the current count but not
    // exceed it. With one reference stored, index 1 adds a second and index 2 gives 29.
    if (index < 0 || index > 2 || static_cast<std::size_t>(index) > datums_.size()) return 29;
    datums_.insert(datums_.begin() + index, ref);
    return 0;
}

int FeatureControlFrame::SetDatum(const DatumRef& ref, unsigned index) {
    if (index >= datums_.size()) return 29;
    datums_[index] = ref;
    return 0;
}

int FeatureControlFrame::GetDatum(DatumRef& ref, unsigned index) const {
    // On 29 the caller's reference is left untouched.
    if (index >= datums_.size()) return 29;
    ref = datums_[index];
    return 0;
}

bool FeatureControlFrame::PreUpdate(const ZVBase* changed) const {
    for (const DatumRef& d : datums_)
        if (d.PreUpdate(changed)) return true;
    return false;
}

void FeatureControlFrame::Update(const ZVBase* changed) {
    // Only references that name the changed datum are rebuilt.
    for (DatumRef& d : datums_)
        if (d.PreUpdate(changed)) d.Update(changed);
}

void FeatureControlFrame::AddRef(ZVGeoTol* tolerance) const {
    for (const DatumRef& d : datums_) d.AddRef(tolerance);
}

bool FeatureControlFrame::OnAddToDocument(ZVDocumentContext* doc) const {
    for (const DatumRef& d : datums_) d.OnAddToDocument(doc);
    return true;
}

void FeatureControlFrame::AddToHDB(const ZVGeoTol& owner, ZVFontManager& fm, const ZVCoord& origin,
                                   ZVCoord& cursor) const {
    // The row is laid out in full before the first piece is drawn; `cursor` comes back as Layout
    // leaves it.
    std::vector<Piece> pieces;
    Pieces(owner, fm, origin, cursor, pieces);
    for (const Piece& p : pieces) Draw(fm, p);
}

void FeatureControlFrame::Pieces(const ZVGeoTol& owner, ZVFontManager& fm, const ZVCoord& origin, ZVCoord& cursor,
                                 std::vector<Piece>& pieces) const {
    Layout(owner, fm, origin, cursor, &pieces);
}

void FeatureControlFrame::Draw(ZVFontManager& fm, const Piece& p) {
    // A text piece uses only its first point, where the string starts; a line uses both.
    if (p.text)
        font::Draw(fm, p.string, p.x1, p.y1);
    else
        Line(p.x1, p.y1, p.x2, p.y2);
}

// Works from the top left corner in `origin` to the right. cursor.x is the right edge reached so
// far; cursor.y stays at the bottom of the 2h band until the last statement, because the
// compartments in between take their walls and text heights from it.
void FeatureControlFrame::Layout(const ZVGeoTol& owner, ZVFontManager& fm, const ZVCoord& origin, ZVCoord& cursor,
                                 std::vector<Piece>* pieces) const {
    // Measuring goes through the same steps as drawing, so that the two cannot disagree.
    const auto line = [pieces](double x1, double y1, double x2, double y2) {
        if (pieces) pieces->push_back(Piece{false, x1, y1, x2, y2, {}});
    };
    const auto put = [pieces](const zv_string& s, double x, double y) {
        if (pieces) pieces->push_back(Piece{true, x, y, 0, 0, s});
    };
    const double h = owner.GetHeight();
    const double x0 = origin.x(), y0 = origin.y();
    const unsigned char standard = owner.GetStandard();
    cursor = origin;

    // The characteristic symbol's compartment.
    zv_string symbol;
    symbol.AddEntry(symbol_, nullptr);
    double wSym = 0, hSym = 0;
    font::Measure(fm, owner, symbol, wSym, hSym);
    // Half a text height is left on either side of the symbol: with h = 2 and a symbol 3 wide the
    // compartment is 5 wide and the symbol starts 1 in.
    const double w1 = wSym + h;
    cursor.x(cursor.x() + w1);
    cursor.y(y0 - 2 * h);
    line(x0, y0, x0, y0 - 2 * h);
    line(x0 + w1, y0, x0 + w1, y0 - 2 * h);

    // The tolerance compartment.
    zv_string tol;
    if (modifier_ != 0) tol.AddEntry(modifier_, nullptr);
    tol.AddEntry(Text, tolerance_.c_str());
    // Of the material conditions only MMC and LMC are printed as set. Anything else shows nothing,
    // or RFS under standard 1.
    if (materialCondition_ == MMC || materialCondition_ == LMC)
        tol.AddEntry(materialCondition_, nullptr);
    else if (standard == 1)
        tol.AddEntry(RFS, nullptr);
    if (projected_) {
        // Standard 1 hangs the projected zone in a box of its own below the row, from 2h to 4h
        // down. The box does not move the cursor, so a zone wider than the row does not add to the
        // width. Other standards put the value in the tolerance text.
        if (standard == 1) {
            zv_string zone;
            zone.AddEntry(Text, projectedValue_.c_str());
            zone.AddEntry(Projected, nullptr);
            put(zone, x0 + 0.25 * h, y0 - 3.5 * h);
            double wz = 0, hz = 0;
            font::Measure(fm, owner, zone, wz, hz);
            const double wp = wz + 0.5 * h;
            line(x0, y0 - 2 * h, x0, y0 - 4 * h);
            line(x0 + wp, y0 - 2 * h, x0 + wp, y0 - 4 * h);
            line(x0, y0 - 4 * h, x0 + wp, y0 - 4 * h);
        } else {
            tol.AddEntry(Projected, projectedValue_.c_str());
        }
    }
    if (freeState_) tol.AddEntry(FreeState, nullptr);
    if (statistical_) tol.AddEntry(Statistical, nullptr);
    if (tangentPlane_) tol.AddEntry(TangentPlane, nullptr);
    // The envelope sign is left out under standards 1 and 2 even when it is set.
    if (envelope_ && standard != 1 && standard != 2) tol.AddEntry(Envelope, nullptr);
    if (reciprocity_) tol.AddEntry(Reciprocity, nullptr);
    put(tol, cursor.x() + 0.25 * h, cursor.y() + 0.5 * h);
    double wt = 0, ht = 0;
    font::Measure(fm, owner, tol, wt, ht);
    // The text starts 0.25h in from the wall, and 0.5h is added to its width, which leaves the
    // same gap on the right. With h = 2 and a text 6 wide the cursor moves 7.
    cursor.x(cursor.x() + 0.5 * h + wt);

    // The maximum compartment: parallelism and perpendicularity only.
    if ((symbol_ == Parallelism || symbol_ == Perpendicular) && !maximum_.empty()) {
        // A compartment draws only its left wall; the wall that closes the row on the right comes
        // at the end.
        line(cursor.x(), y0, cursor.x(), cursor.y());
        zv_string max;
        max.AddEntry(Text, maximum_.c_str());
        max.AddEntry(Text, "MAX");
        put(max, cursor.x() + 0.25 * h, cursor.y() + 0.5 * h);
        double wm = 0, hm = 0;
        font::Measure(fm, owner, max, wm, hm);
        cursor.x(cursor.x() + 0.5 * h + wm);
    }

    // The datum compartments; RFS on a letter shows only under standards 0 and 1.
    for (const DatumRef& d : datums_) {
        line(cursor.x(), y0, cursor.x(), cursor.y());
        // Works on a copy, so the stored reference keeps its RFS. Changing the entry's symbol to
        // Text hides the sign and leaves the letter.
        zv_string text = d.GetDatumText();
        if (standard != 0 && standard != 1)
            for (int i = 0; i < text.GetNumEntries(); ++i)
                if (text.GetSymbol(static_cast<unsigned>(i)) == RFS)
                    text.SetSymbol(static_cast<unsigned>(i), Text);
        put(text, cursor.x() + 0.25 * h, cursor.y() + 0.5 * h);
        double wd = 0, hd = 0;
        font::Measure(fm, owner, text, wd, hd);
        cursor.x(cursor.x() + 0.5 * h + wd);
    }

    // The symbol, centred on the rows that share it.
    if (frameType_ == ZVGdt::SingleRow || frameType_ == ZVGdt::FirstOfTwo ||
        frameType_ == ZVGdt::FirstOfThree) {
        // With h = 2, a row from 0 to -4 and a symbol 2 high, y is -3. The first of two rows
        // lowers it to -5, centred on the line between them; the first of three lowers it to -7,
        // the middle of the second row. This counts on rows 2h deep.
        double y = ((y0 + cursor.y()) - hSym) / 2;
        if (frameType_ == ZVGdt::FirstOfTwo) y -= h;
        if (frameType_ == ZVGdt::FirstOfThree) y -= 2 * h;
        put(symbol, x0 + 0.5 * h, y);
    }

    // Top and bottom lines: full width, or from the symbol compartment's wall where a row shares it.
    double top = -1, bottom = -1;
    // Where rows share a symbol, the lines between them start at the compartment's right wall, so
    // none runs through the symbol. A row measures its own symbol_, so rows that share one need
    // the same value for their walls to meet.
    switch (frameType_) {
        case ZVGdt::SingleRow:
            top = x0, bottom = x0;
            break;
        case ZVGdt::FirstOfTwo:
        case ZVGdt::FirstOfThree:
            top = x0, bottom = x0 + w1;
            break;
        case ZVGdt::LastOfTwo:
        case ZVGdt::LastOfThree:
            top = x0 + w1, bottom = x0;
            break;
        case ZVGdt::MiddleOfThree:
            top = x0 + w1, bottom = x0 + w1;
            break;
        default:
            break;
    }
    if (top >= x0) line(top, y0, cursor.x(), y0);
    if (bottom >= x0) line(bottom, cursor.y(), cursor.x(), cursor.y());
    line(cursor.x(), y0, cursor.x(), cursor.y());

    // Must come last. It replaces the band's bottom by the end of the whole row, including a
    // projected zone's box: with h = 2 and y0 = 0 that is -4, or -8 with the box.
    cursor.y(y0 - Depth(owner));
}

double FeatureControlFrame::Depth(const ZVGeoTol& owner) const {
    // Has to agree with Layout, which draws the extra 2h in exactly this case.
    return (projected_ && owner.GetStandard() == 1 ? 4 : 2) * owner.GetHeight();
}

double FeatureControlFrame::UpdateSize(const ZVGeoTol& owner, ZVFontManager& fm) {
    ZVCoord cursor;
    // Laid out from x = 0, so the final cursor.x is the width itself; without a list nothing is
    // collected.
    Layout(owner, fm, ZVCoord(0, 0, 0), cursor, nullptr);
    width_ = cursor.x();
    return width_;
}

bool FeatureControlFrame::SameContent(const FeatureControlFrame& o) const {
    // Compares what the row says. width_ is left out, as it is derived from the content and the
    // owner's font.
    return frameType_ == o.frameType_ && symbol_ == o.symbol_ && modifier_ == o.modifier_ &&
           tolerance_ == o.tolerance_ && materialCondition_ == o.materialCondition_ && maximum_ == o.maximum_ &&
           projected_ == o.projected_ && projectedValue_ == o.projectedValue_ && statistical_ == o.statistical_ &&
           freeState_ == o.freeState_ && tangentPlane_ == o.tangentPlane_ && envelope_ == o.envelope_ &&
           reciprocity_ == o.reciprocity_ && datums_ == o.datums_;
}

void FeatureControlFrame::WriteZVML(ZVStdioFile* file, int index) const {
    if (!file) return;
    const auto q = [](const std::string& s) { return "\"" + EscapeMacroString(s) + "\""; };
    const auto i = [](int v) { return std::to_string(v); };
    // Row and datum numbers are written from 1, while `index` and k count from 0. Flags go out as
    // 0 or 1.
    file->WriteString("SETGEOTOLFRAME hGeotol, " + i(index + 1) + ", " + i(frameType_) + ", " + i(symbol_) +
                      ", " + i(modifier_) + ", " + q(tolerance_) + ", " + i(materialCondition_) + ", " +
                      q(maximum_) + ", " + i(projected_) + ", " + q(projectedValue_) + ", " +
                      i(statistical_) + ", " + i(freeState_) + ", " + i(tangentPlane_) + ", " + i(envelope_) +
                      ", " + i(reciprocity_) + "\n");
    for (unsigned k = 0; k < datums_.size(); ++k) {
        ZVDatum *first = nullptr, *second = nullptr;
        std::string a, b;
        ZVSSymbolType ca = 0, cb = 0;
        datums_[k].GetData(first, a, ca, second, b, cb);
        // A reference without a first letter ends the output; those after it are not written.
        if (a.empty()) break;
        // Datums are written by letter only. The two places before the letters stay empty, so the
        // link to a datum entity is not carried over.
        file->WriteString("SETGEOTOLFRAMEDATUM hGeotol, " + i(index + 1) + ", " + i(static_cast<int>(k) + 1) +
                          ", , " + q(a) + ", " + i(ca) + ", , " + q(b) + ", " + i(cb) + "\n");
    }
}

void FeatureControlFrame::stream(g_stream& s) {
    s << frameType_ << symbol_ << modifier_ << tolerance_ << materialCondition_ << maximum_ << projected_
      << projectedValue_ << statistical_ << freeState_ << tangentPlane_ << envelope_ << reciprocity_;
    datums_.stream(s);
    // The width is stored after the content, so a row that has been read has it without being
    // measured again.
    s << width_;
}
