#pragma once
// The base of every associative dimension: a text that shows a value. The concrete dimensions
// measure their value from their locations and lay themselves out in RefreshDisplay; the base
// keeps the value and its formatting settings (ZVDimValueText), turns the value into text, sizes
// and draws the text box, and decides by the associativity mode whether a dimension whose
// geometry is gone survives:
//   mode 0  dimensions must be associative: only measured values, and a dimension goes with a lost
//           location in the same undo step;
//   mode 1  they must stay attached, but may show a supplied value or the user's text;
//   mode 2  free dimensions: a lost location leaves an orphan, drawn in the orphan colour and
//           underlined.
// The mode is read when a location pointer is made (zv_dim_loc_ptr), not afterwards.
#include "entities/dimensions/ZVDimValueText.h"
#include "entities/dimensions/zv_dim_loc_ptr.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/text/ZVText.h"

#include <cstdint>
#include <optional>
#include <string>

class ZVDimension : public zv_stored<ZVDimension, ZVText>, public ZVDimValueText {
public:
    // Version 3 streams the displayed flags and the second arrow; 2 the 3D constant mode.
    static constexpr g_type_tag kStoredAs{"ZV", "ZVDimension", "DIM", 3};

    ZVDimension();  // for the reader
    ZVDimension(const ZVDimension& other) = default;
    ZVDimension& operator=(const ZVDimension& other) = default;
    ~ZVDimension() override;

    // Holds the dimensions' layout while a batch of changes runs (a sheet's pages applied one after
    // another): a dimension whose text box or display would be laid out meanwhile is noted instead,
    // and each noted one formats its value and lays itself out once when the outermost hold ends.
    // Holds nest; a hold left by an exception drops what it noted.
    class LayoutHold {
    public:
        LayoutHold();
        ~LayoutHold() noexcept(false);
        LayoutHold(const LayoutHold&) = delete;
        LayoutHold& operator=(const LayoutHold&) = delete;

    private:
        bool outermost_ = false;
        int exceptions_ = 0;
    };

    // Set while a part joins its document when a dimension that the associativity mode does not
    // allow was dropped; the loader reports it once and clears it.
    static bool s_bDimDropped;

    void stream(g_stream& s) override;
    // False, and the dimension forgotten, when the mode does not allow it (not associative in
    // mode 0, not attached outside mode 2); it sets s_bDimDropped then.
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // A location pointer that depends on its location takes the dimension along when the location
    // is forgotten; a free one leaves an orphan, redrawn as such.
    void forget(const g_forget_event& event) override;
    void OnLocationSuppressed(ZVBase* location) override;
    void SetSuppressed(bool suppressed) override;
    // The text's part, then the formatted text in "DimText" and the basic frame of tolerance type 1.
    int AddToHDB(bool ref) override;
    void DisplayAsNonAssociative() const override;
    // The drawn text (and the basic frame) as plain entities; the concrete dimensions add their
    // leaders and witness lines as leader-witness lines. 0.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(40); }
    bool IsAssociative() const override;
    // Names of the verify report: piece `index` of a '|'-separated list text (the number when it
    // has none), a unit code's name, a value type's name.
    static std::string ReportName(unsigned listId, unsigned index);
    static std::string UnitName(unsigned char units);
    static std::string ValueTypeName(unsigned char type);
    int OnVerifyEntity(std::string& text, int& line) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // The detail settings sheet on this dimension (ZVTextEdit) in one undo step: 0 after OK or after a
    // cancel that follows Apply (what Apply took stays); 13 after cancel alone or without the sheet,
    // nothing changed.
    Events Edit(const ZVCoord& pick) override;
    // Drags the text to a new place through the registered dimension drag (ZVDimMoves); 13
    // without one.
    Events Move(const ZVCoord& pick) override;
    // The text's arrays, then aiDimInfo and adDimInfo; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;

    // ---- attributes
    // Ignored in mode 0 for a value type other than measured.
    virtual void SetAttrib(const ZVDimAttrib& attrib);
    using ZVText::SetAttrib;
    void GetAttrib(ZVDimAttrib& attrib) const;
    using ZVText::GetAttrib;

    // ---- values
    double GetMeasuredValue() const { return measuredValue_; }
    double GetSuppliedValue() const { return suppliedValue_; }
    void SetSuppliedValue(double value);
    unsigned char GetUsedValueType() const { return valueType_; }
    unsigned char GetModifier() const { return modifier_; }
    virtual void SetUsedValueType(unsigned char type);
    const zv_string& GetText() const { return text_; }
    // The dimension text of value type 1, the affixes and the tolerance values in text form.
    void SetText(const zv_string& text, const char* prefix, const char* suffix, const char* positive,
                 const char* negative);
    // How many of the two were given.
    int SetAffixes(const char* prefix, const char* suffix);
    void SetToleranceType(unsigned char type);
    // Each given value is stored; a redraw only when both were given and the type shows them.
    void SetToleranceValues(const double* positive, const double* negative);
    void SetToleranceText(const char* positive, const char* negative);
    // What the dimension shows: prefix, body and suffix.
    zv_string GetFormattedText() const;

    // ---- layout settings
    const ZVCoord& GetTextPosition() const { return textPosition_; }
    void SetTextPosition(const ZVCoord& position);
    unsigned char GetArrowDirection() const { return arrowDirection_; }
    virtual void SetArrowDirection(unsigned char direction);
    unsigned char GetSecondArrowStyle() const { return secondArrowStyle_; }
    double GetSecondArrowHeight() const { return secondArrowHeight_; }
    bool GetAutoCenter() const { return autoCenter_; }
    bool GetAlignedText() const { return alignedText_; }
    double GetWitnessGap() const { return witnessGap_; }
    double GetArrowGap() const { return arrowGap_; }
    double GetLeaderGap() const { return leaderGap_; }
    bool IsLeaderGapValue() const { return leaderGapIsValue_; }
    bool Is3DConstMode() const { return constMode3D_; }
    // Set by the placing commands before the dimension is first updated.
    void Set3DConstMode(bool on) { constMode3D_ = on; }
    bool IsFirstWitnessDisplayed() const { return firstWitnessShown_; }
    bool IsSecondWitnessDisplayed() const { return secondWitnessShown_; }
    bool IsFirstLeaderDisplayed() const { return firstLeaderShown_; }
    bool IsSecondLeaderDisplayed() const { return secondLeaderShown_; }
    // 0 both, 1 first only, 2 second only, 3 none; leaders 4..7 the same with a solid leader.
    int GetWitnessStyle() const;
    int GetLeaderStyle() const;
    virtual double GetAxisAngle() const { return 0.0; }

    // Whether two locations may carry one dimension: both without a drawing instance, or in the
    // same one (kept in `instance`). Different instances are refused, even when turned alike.
    static bool InstanceDetailingOK(const ZVLocation* a, const ZVLocation* b, const ZVDrawInst*& instance);

    // Formats the shown value into the dimension text (the measured value for type 0, the supplied
    // one for 2..5; the user's text stays), then sizes the text box.
    virtual void UpdateDisplayValue();
    // Recomputes and redraws; the concrete dimensions lay themselves out here.
    virtual void RefreshDisplay() {}

protected:
    ZVDimension(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m, unsigned char actualUnits,
                double actualUnitScale, ZVLocation* textLocation, ZVDispView* view, bool constMode3D);

    void UpdateTextBox() override;
    // True, and the dimension noted for one layout when the hold ends, while a LayoutHold is on:
    // the text box and RefreshDisplay return at once then.
    bool LayoutHeld();
    // Two points of the dimension's frame, `from` and `to`, whose locations both see model geometry
    // through drawing views: their distance along the dimension's axis in the model, whatever the
    // views' scale (a point of another view is first brought into the first one's). Null when either
    // location does not see the model through a view.
    std::optional<double> ModelDistanceAlong(ZVCoord from, ZVCoord to, const ZVLocation* fromLoc,
                                             const ZVLocation* toLoc) const;
    // The one way concrete dimensions change a location: 0, or 29 outside mode 2 when no
    // associative point could be kept. The dimension may be gone afterwards (is_ghost()).
    int SetLocationPtr(ZVLocation* location, zv_dim_loc_ptr& pointer);
    // Whether `pointer` is one of the dimension's location pointers.
    virtual bool IsLocationPointer(const g_ptr_base* pointer) const {
        (void)pointer;
        return false;
    }
    // A witness line from `point` (dimension coordinates) to `end`, or to the dimension line on the
    // x axis, starting a witness gap away from the point towards the text.
    void CreateWitness(ZVWitness& witness, ZVCoord point, const ZVCoord* end) const;
    // Half the length of a line through the text box's centre at `angle`, cut by the box.
    double GetTextBreak(double angle) const;
    void SetMeasuredValue(double value);
    // The statement each concrete export writes after its own, on the dimension's handle: what the
    // export forms have no field for (DIMEXTRA hDim, value type, supplied value, text, prefix,
    // suffix, tolerance texts, unit and dual labels, dual decimal point, second arrow style and
    // height, arrow style and height, axis angle), so that a replay gives the same dimension.
    std::string ExtraStatement() const;
    // A value the mode does not allow: the creating command is abandoned.
    static void RefuseValueType(unsigned char valueType);

    bool firstWitness_ = true, secondWitness_ = true;
    bool firstLeader_ = true, secondLeader_ = true, solidLeader_ = false;
    bool firstWitnessShown_ = false, secondWitnessShown_ = false;
    bool firstLeaderShown_ = false, secondLeaderShown_ = false;
    ZVCoord textPosition_{0, 0, 0};
    unsigned char secondArrowStyle_ = 0;
    double secondArrowHeight_ = 1.0;

private:
    void SetLocalAttrib(const ZVDimAttrib& attrib);

    bool autoCenter_ = false;
    unsigned char arrowDirection_ = 0;
    bool alignedText_ = true;
    double witnessGap_ = 1.0;
    double leaderGap_ = 0.5;
    bool leaderGapIsValue_ = false;
    double arrowGap_ = 0.0;
    double witnessShear_ = 0.0;
    bool constMode3D_ = false;
};
