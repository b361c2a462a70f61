#pragma once
// A hatch: one or two families of parallel lines filling the regions that its border entities
// enclose. The lines of a family lie a spacing apart at the hatch's angle (the matrix carries the
// angle as a rotation about local Z: the first family runs along local X, the second along local Y),
// and each successive line takes its line type from the line-type sequence, which a built-in pattern
// (1-18) or the user (pattern 0 and 19 on) gives.
//
// The hatch computes its lines from the borders (ZVModellerHatchRegions), keeps them as four float
// arrays by line type (x1, y1, x2, y2 per line in its own XY plane), and draws, exports, bursts and
// stores those. It is a dependent of each border entity, so a border's change regenerates it. A
// regeneration that cannot run (borders that enclose nothing, a spacing of 0, a grid too fine, a
// modeller failure) keeps the lines it had.
#include "core/zv_ptr_set.h"
#include "entities/object/ZVEntity.h"
#include "entities/text/ZVRefLine.h"
#include "platform/objstore/g_array.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZVDispView;

// While false no hatch regenerates (a section view clears it while it rebuilds its contents).
extern bool g_bAllowHatchUpdate;

class ZVHatch : public zv_stored<ZVHatch, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVHatch", "XH", 3};

    // Line-type codes: of the sequence, and the line styles of burst lines.
    enum LineType : unsigned char { kNoLine = 0, kSolid = 1, kDashed = 2, kCenter = 3, kPhantom = 4 };
    using Types = g_array<std::uint8_t>;
    using LineArrays = std::array<std::vector<float>, 4>;  // solid, dashed, centre, phantom

    ZVHatch();  // for the reader
    // The hatch command's form: |spacing|, the angle as rotation of the matrix about local Z, the
    // sequence and double flag of a built-in pattern (else `types` and `doubleHatch`), then Update.
    ZVHatch(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
            unsigned char pattern, double angle, double spacing, const Types& types, bool doubleHatch,
            const std::string& name);
    // With lines given (a replayed or converted hatch): the sequence from `types` when the pattern is 0
    // or 19 on and types is given, else the built-in one; no Update.
    ZVHatch(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
            const LineArrays& lines, double angle, double spacing, unsigned char pattern, const Types* types,
            bool doubleHatch, const std::string& name);
    ZVHatch(const ZVHatch& other);
    ZVHatch& operator=(const ZVHatch& other);
    ~ZVHatch() override;

    // Built-in patterns. Both clear the outputs first. Outside 1-18 GetPatternFromNumber gives one solid
    // line, GetHatchDefinition nothing and false.
    static void GetPatternFromNumber(unsigned char pattern, Types& types, bool& doubleHatch);
    static bool GetHatchDefinition(unsigned char pattern, Types& types, bool& doubleHatch);
    // The names of the built-in patterns (text 935, items separated by "|", trimmed); an item the
    // text lacks is empty.
    static std::string BuiltInPatternName(unsigned char pattern);

    // ---- stored form: version 3, and versions 1 and 2 converted after the read
    void stream(g_stream& s) override;
    void pre_old_to_new(g_stream& s) override;
    void post_old_to_new() override;

    // ---- entity overrides
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(24); }
    bool IsDetailEnt() const override { return true; }
    int OnVerifyEntity(std::string& text, int& line) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // The rigid type moves the matrix; any other transforms the stored lines in the hatch's plane.
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    // A copy of a hatch keeps its lines but has no borders.
    void DoCopyEntity(ZVEntity*& copy) override;
    // One ZVLine per stored line, with the hatch's attributes and matrix and the line type as style.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // The line arrays, XHATCH and HATCHEXTRA (spacing, angle, name, sequence); -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    // The hatch sheet (pattern, angle, spacing): 0 after OK, 13 after cancel or without a sheet.
    Events Edit(const ZVCoord& pick) override;
    // A hatch inside a section view moves its view; any other moves itself.
    Events Move(const ZVCoord& pick) override;

    // ---- accessors
    double GetSpacing() const { return spacing_; }
    double GetAngle() const { return angle_; }
    unsigned char GetPattern() const { return pattern_; }
    unsigned char GetPattern(std::string& name, Types* types = nullptr) const;
    const Types& GetTypes() const { return types_; }
    const std::string& GetPatternName() const { return name_; }
    bool IsDoubleHatch() const { return double_; }
    const zv_ptr_set<ZVEntity>& GetBorderEntities() const { return borders_; }
    unsigned long GetNumLines() const;
    unsigned long GetNumRefLines(unsigned char type) const;  // 0 outside 1-4
    // Nothing is written for a bad index or type.
    void GetLineData(int index, unsigned char type, double out[4]) const;
    const LineArrays& GetLines() const { return lines_; }
    void GetRefLines(std::array<std::vector<ZVRefLine>, 4>& out) const;
    unsigned long GetDispViewNumber() const { return dispViewNumber_; }
    ZVDispView* GetDispView() const;

    // ---- changes. Each backs up and regenerates unless it says otherwise.
    void SetSpacing(double spacing);  // |spacing|; nothing when that is stored already
    void SetAngle(double angle);      // nothing when the normalised angle is stored already
    void SetRefLines(const std::array<std::vector<ZVRefLine>, 4>& lines);  // nothing when all are empty
    void SetRefLines(const LineArrays& lines);
    void SetBorderEntities(const zv_ptr_set<ZVEntity>& borders);
    void AddBorderEntities(const zv_ptr_set<ZVEntity>& borders);
    void RemoveBorderEntities(const zv_ptr_set<ZVEntity>& borders);
    void AddBorderEntity(ZVEntity* border);
    void ClearBorderEntities();  // no undo record, no reference changes, no regeneration
    // Every border the map holds is replaced by its mapped entity; no regeneration.
    void ReplaceEntities(const std::map<ZVEntity*, ZVEntity*>& replace);
    // 29 for pattern 19 or more with an empty sequence, or pattern 0 without a name; else 0.
    int SetPattern(unsigned char pattern, const Types& types, const std::string* name = nullptr);
    // What a replayed hatch's statement left out: |spacing|, the angle (which its matrix carries
    // already: the matrix stays), the name and the sequence. No regeneration.
    void SetReplayedData(double spacing, double angle, const std::string& name, const Types& types);
    // Pattern, sequence, name, |spacing|, angle and double flag in one change; 0.
    int SetHatchData(unsigned char pattern, const Types& types, const std::string& name, double spacing,
                     double angle, bool doubleHatch);

protected:
    int SetPatternName(const std::string* name);
    // The regeneration: false when the lines were kept.
    bool GenerateHatchData();

private:
    struct OldData;
    void SetDispView(ZVDispView* view);
    void UnreferenceBorders();

    double spacing_ = 0.0;
    double angle_ = 0.0;
    zv_ptr_set<ZVEntity> borders_{kPtrStandard};
    LineArrays lines_;
    unsigned char pattern_ = 0;
    Types types_;
    std::string name_;
    bool double_ = false;
    g_ptr<ZVDispView> dispView_{kPtrStandard};
    std::uint32_t dispViewNumber_ = 0;
    std::unique_ptr<OldData> old_;  // a version 1 or 2 record's old parts until post_old_to_new
};
