#pragma once
// The rows of a geometric tolerance. A FeatureControlFrame is one row: the characteristic symbol,
// the tolerance compartment (modifier, value, material condition and the zone marks), an optional
// maximum compartment and the datum compartments. A DatumRef is one datum compartment: a letter,
// or a compound pair such as "A-B", each letter with its material condition, optionally tied to
// the datum feature symbols that carry the letters (a changed letter there updates the compartment).
// Both are plain values held in arrays inside their tolerance, which backs itself up around them.
#include "core/ZVCoord.h"
#include "entities/settings/zv_string.h"
#include "entities/settings/zv_string_entry.h"
#include "platform/objstore/g_array.h"
#include "platform/objstore/g_ptr_base.h"

#include <string>
#include <vector>

class ZVBase;
class ZVDatum;
class ZVDocumentContext;
class ZVFontManager;
class ZVGeoTol;
class ZVStdioFile;
class g_stream;

namespace ZVGdt {
// How a row joins the rows above and below it.
enum FrameType : unsigned char {
    SingleRow = 0,
    FirstOfTwo = 1,
    LastOfTwo = 2,
    FirstOfThree = 3,
    MiddleOfThree = 4,
    LastOfThree = 5,
};
}  // namespace ZVGdt

class DatumRef {
public:
    DatumRef() = default;
    // A condition outside 24..26 is stored as 0. The first letter is the first datum's when one is
    // given; a second entry pair (a dash and the second letter) follows when a second datum is given,
    // else when `secondLetter` is not null.
    DatumRef(ZVDatum* first, const char* firstLetter, ZVSSymbolType firstCondition, ZVDatum* second,
             const char* secondLetter, ZVSSymbolType secondCondition);
    DatumRef(const DatumRef&) = default;
    DatumRef& operator=(const DatumRef&) = default;

    // Letters: entry 0, and entry 2 of a compound reference; empty when missing.
    int GetData(ZVDatum*& first, std::string& firstLetter, ZVSSymbolType& firstCondition, ZVDatum*& second,
                std::string& secondLetter, ZVSSymbolType& secondCondition) const;
    const zv_string& GetDatumText() const { return text_; }
    void SetDatumText(const zv_string& text) { text_ = text; }
    ZVDatum* GetFirstDatum() const;
    ZVDatum* GetSecondDatum() const;
    ZVSSymbolType GetFirstCondition() const { return firstCondition_; }
    ZVSSymbolType GetSecondCondition() const { return secondCondition_; }

    bool PreUpdate(const ZVBase* changed) const;
    // Builds the text again from the linked datums' letters (or the letters it shows).
    void Update(const ZVBase* changed);
    // The tolerance becomes a dependent of each linked datum.
    void AddRef(ZVGeoTol* tolerance) const;
    bool OnAddToDocument(ZVDocumentContext* doc) const;

    void stream(g_stream& s);

    // The same datums, conditions and letters.
    bool operator==(const DatumRef& other) const;

private:
    void Build(const std::string& first, const std::string& second);

    g_ptr<ZVDatum> first_{kPtrStandard};
    g_ptr<ZVDatum> second_{kPtrStandard};
    ZVSSymbolType firstCondition_ = 0;
    ZVSSymbolType secondCondition_ = 0;
    zv_string text_;
};

class FeatureControlFrame {
public:
    FeatureControlFrame() = default;
    // Stored as given, without checks.
    FeatureControlFrame(unsigned char frameType, ZVSSymbolType symbol, ZVSSymbolType modifier,
                        const char* tolerance, ZVSSymbolType materialCondition, bool projected,
                        bool statistical, bool freeState, bool tangentPlane, bool envelope, bool reciprocity);

    // Validating setters: an invalid value is ignored.
    void SetSymbolType(ZVSSymbolType symbol);            // 33..46
    void SetToleranceModifier(ZVSSymbolType modifier);   // 0..5
    void SetMaterialCondition(ZVSSymbolType condition);  // 0, 24, 25, 26

    unsigned char GetFrameType() const { return frameType_; }
    void SetFrameType(unsigned char type) { frameType_ = type; }
    ZVSSymbolType GetSymbolType() const { return symbol_; }
    ZVSSymbolType GetToleranceModifier() const { return modifier_; }
    ZVSSymbolType GetMaterialCondition() const { return materialCondition_; }
    const std::string& GetTolerance() const { return tolerance_; }
    void SetTolerance(const std::string& v) { tolerance_ = v; }
    const std::string& GetMaximum() const { return maximum_; }
    void SetMaximum(const std::string& v) { maximum_ = v; }
    bool IsProjected() const { return projected_; }
    void SetProjected(bool v) { projected_ = v; }
    const std::string& GetProjectedValue() const { return projectedValue_; }
    void SetProjectedValue(const std::string& v) { projectedValue_ = v; }
    bool IsStatistical() const { return statistical_; }
    void SetStatistical(bool v) { statistical_ = v; }
    bool IsFreeState() const { return freeState_; }
    void SetFreeState(bool v) { freeState_ = v; }
    bool IsTangentPlane() const { return tangentPlane_; }
    void SetTangentPlane(bool v) { tangentPlane_ = v; }
    bool IsEnvelope() const { return envelope_; }
    void SetEnvelope(bool v) { envelope_ = v; }
    bool IsReciprocity() const { return reciprocity_; }
    void SetReciprocity(bool v) { reciprocity_ = v; }
    double GetWidth() const { return width_; }

    unsigned GetNumDatums() const { return static_cast<unsigned>(datums_.size()); }
    void ClearDatums() { datums_.clear(); }
    // -1 appends whatever the count; otherwise 29 outside 0..2 or past the count, else inserted
    // before that index (appended at the count). 0.
    int AddDatum(const DatumRef& ref, int index);
    int SetDatum(const DatumRef& ref, unsigned index);  // 29 past the end
    int GetDatum(DatumRef& ref, unsigned index) const;  // 29 past the end
    const g_array<DatumRef>& GetDatums() const { return datums_; }

    bool PreUpdate(const ZVBase* changed) const;
    void Update(const ZVBase* changed);
    void AddRef(ZVGeoTol* tolerance) const;
    bool OnAddToDocument(ZVDocumentContext* doc) const;

    // One stroke of a drawn row: a line from (x1, y1) to (x2, y2), or a string with its bottom
    // left at (x1, y1), drawn into a nameless segment of its own.
    struct Piece {
        bool text = false;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        zv_string string;
    };
    // Draws the row into the open segment with its top-left corner at `origin`; `cursor` ends at
    // the row's bottom right (4h below the top for a projected zone under standard 1).
    void AddToHDB(const ZVGeoTol& owner, ZVFontManager& font, const ZVCoord& origin, ZVCoord& cursor) const;
    // The row laid out as AddToHDB draws it, piece by piece in drawing order, nothing drawn.
    void Pieces(const ZVGeoTol& owner, ZVFontManager& font, const ZVCoord& origin, ZVCoord& cursor,
                std::vector<Piece>& pieces) const;
    // Draws one piece into the open segment.
    static void Draw(ZVFontManager& font, const Piece& piece);
    // How far the row reaches down from its top, as AddToHDB's `cursor` ends.
    double Depth(const ZVGeoTol& owner) const;
    // Measures the row (laid out as drawn, nothing drawn) and keeps the width.
    double UpdateSize(const ZVGeoTol& owner, ZVFontManager& font);
    // Whether the two rows show the same: everything but the width kept by UpdateSize.
    bool SameContent(const FeatureControlFrame& other) const;
    // The row's SETGEOTOLFRAME line and a SETGEOTOLFRAMEDATUM line per datum compartment up to the
    // first without a letter; `index` is 0-based.
    void WriteZVML(ZVStdioFile* file, int index) const;

    void stream(g_stream& s);

private:
    // Lays the row out from `origin`, its pieces added to `pieces` when given.
    void Layout(const ZVGeoTol& owner, ZVFontManager& font, const ZVCoord& origin, ZVCoord& cursor,
                std::vector<Piece>* pieces) const;

    unsigned char frameType_ = 0;
    ZVSSymbolType symbol_ = 0;
    ZVSSymbolType modifier_ = 0;
    std::string tolerance_;
    ZVSSymbolType materialCondition_ = 0;
    std::string maximum_;
    bool projected_ = false;
    std::string projectedValue_;
    bool statistical_ = false;
    bool freeState_ = false;
    bool tangentPlane_ = false;
    bool envelope_ = false;
    bool reciprocity_ = false;
    g_array<DatumRef> datums_;
    double width_ = 0.0;
};
