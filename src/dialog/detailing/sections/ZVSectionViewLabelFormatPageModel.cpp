/*
 * Keeps a working copy of two text formats and a standard number between the sheet's controls and
 * the drawing. LoadedFormats collects the starting values, SetLabelFormats takes them in, the
 * setters change the copy and raise the modified flag, and OnApply writes it to the view's notes
 * and the line. The standard is the exception: SetStandard also changes the line at once. View and
 * line may each be null.
 */
#include "dialog/detailing/sections/ZVSectionViewLabelFormatPageModel.h"

#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/text/ZVNote.h"

#include <cmath>
#include <numbers>

namespace {

using Format = ZVSectionViewLabelFormatPageModel::Format;

// The slant stays in radians here; only SlantDegrees and SetSlantDegrees convert.
Format FromRecord(const ZVTextAttrib& a) {
    Format f;
    f.font = a.font;
    f.height = a.height;
    f.aspect = a.aspect;
    f.slant = a.slant;
    f.filled = a.filled;
    f.strike = a.strikeThrough;
    f.underline = a.underlined;
    return f;
}

// Overwrites these seven fields only, so whatever else the caller's record holds survives.
void IntoRecord(const Format& f, ZVTextAttrib& a) {
    a.font = f.font;
    a.height = f.height;
    a.aspect = f.aspect;
    a.slant = f.slant;
    a.filled = f.filled;
    a.strikeThrough = f.strike;
    a.underlined = f.underline;
}

void IntoText(const Format& f, ZVText& text) {
    text.SetFilled(f.filled);
    text.SetStrikeThrough(f.strike);
    text.SetUnderlined(f.underline);
    text.SetFont(f.font.c_str());
    text.SetAspect(f.aspect);
    text.SetHeight(f.height);
    text.SetSlant(f.slant);
}

}  // namespace

ZVSectionViewLabelFormatPageModel::ZVSectionViewLabelFormatPageModel(ZVSectionView* view, ZVCuttingPlaneLine* line)
    : view_(view), line_(line) {
    if (line_) standard_ = line_->GetStandard();
}

// Starts from the document's active note attributes, then lets existing objects override them. The
// second height is doubled first, so an active height of 3.5 gives 3.5 and 7, and a missing note
// keeps that default. With a view the line's format is not read.
void ZVSectionViewLabelFormatPageModel::LoadedFormats(ZVSectionView* view, ZVCuttingPlaneLine* line,
                                                      ZVNoteAttrib& first, ZVNoteAttrib& second) {
    ZVNoteAttrib active;
    const ZVEntity* owner = view ? static_cast<const ZVEntity*>(view) : line;
    if (const ZVDocumentContext* doc = owner ? owner->GetDocumentContext() : nullptr)
        (void)doc->GetActiveNoteAttrib(active);
    first = active;
    second = active;
    second.height *= 2.0;
    if (view) {
        if (const ZVNote* note = view->GetFirstNote()) note->GetAttrib(first);
        if (const ZVNote* note = view->GetSecondNote()) note->GetAttrib(second);
    } else if (line) {
        // Fills only the text part of the record; the remaining note fields keep the active
        // values.
        line->GetAttrib(static_cast<ZVTextAttrib&>(second));
    }
}

void ZVSectionViewLabelFormatPageModel::SetLabelFormats(const ZVNoteAttrib& first, const ZVNoteAttrib& second) {
    first_ = FromRecord(first);
    second_ = FromRecord(second);
}

void ZVSectionViewLabelFormatPageModel::GetLabelFormats(ZVNoteAttrib& first, ZVNoteAttrib& second) const {
    IntoRecord(first_, first);
    IntoRecord(second_, second);
}

double ZVSectionViewLabelFormatPageModel::SlantDegrees(const Format& f) {
    // fmod keeps the sign, so a slant of -15 degrees stays -15 here and becomes 345 on the next
    // line.
    double d = std::fmod(f.slant * 180.0 / std::numbers::pi, 360.0);
    if (d < 0) d += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which must read as 0.
    return d >= 360.0 ? 0.0 : d;
}

void ZVSectionViewLabelFormatPageModel::SetFont(bool second, const std::string& font) {
    Group(second).font = font;
    modified_ = true;
}

bool ZVSectionViewLabelFormatPageModel::SetHeight(bool second, double height) {
    // The finite test is needed beside the comparison, since NaN <= 0 is false and would pass.
    if (!std::isfinite(height) || height <= 0) return false;
    Group(second).height = height;
    modified_ = true;
    return true;
}

bool ZVSectionViewLabelFormatPageModel::SetAspect(bool second, double aspect) {
    if (!std::isfinite(aspect) || aspect <= 0) return false;
    Group(second).aspect = aspect;
    modified_ = true;
    return true;
}

// Zero and negative angles are accepted and stored unwrapped: 370 is kept as about 6.458 radians,
// and SlantDegrees brings it back to 10.
bool ZVSectionViewLabelFormatPageModel::SetSlantDegrees(bool second, double degrees) {
    if (!std::isfinite(degrees)) return false;
    Group(second).slant = degrees * std::numbers::pi / 180.0;
    modified_ = true;
    return true;
}

void ZVSectionViewLabelFormatPageModel::SetFilled(bool second, bool on) {
    Group(second).filled = on;
    modified_ = true;
}

void ZVSectionViewLabelFormatPageModel::SetStrike(bool second, bool on) {
    Group(second).strike = on;
    modified_ = true;
}

void ZVSectionViewLabelFormatPageModel::SetUnderline(bool second, bool on) {
    Group(second).underline = on;
    modified_ = true;
}

bool ZVSectionViewLabelFormatPageModel::SetStandard(int standard) {
    if (standard < 0 || standard > 4) return false;
    standard_ = standard;
    // Reaches the line before any apply; the comparison spares it a call when nothing changes. The
    // range check above also keeps the cast lossless.
    if (line_ && line_->GetStandard() != standard) line_->SetStandard(static_cast<unsigned char>(standard));
    modified_ = true;
    return true;
}

void ZVSectionViewLabelFormatPageModel::OnApply() {
    if (view_) {
        ZVCoord offset1, offset2;
        // Taken before the notes are reformatted and handed back afterwards; computed later, the
        // offsets would come from notes already changed.
        view_->CalcNoteUserOffsets(offset1, offset2);
        if (ZVNote* note = view_->GetFirstNote()) IntoText(first_, *note);
        if (ZVNote* note = view_->GetSecondNote()) IntoText(second_, *note);
        view_->PositionNotes(offset1, offset2);
    }
    if (line_) {
        // The line shares the second group, so with both objects present the second note and the
        // line end up with the same format.
        IntoText(second_, *line_);
        if (line_->GetStandard() != standard_) line_->SetStandard(static_cast<unsigned char>(standard_));
    }
    // Until another setter runs, the page's OnApply now leaves the notes and the line alone.
    modified_ = false;
}
