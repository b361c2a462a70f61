#pragma once
// A chamfer dimension: the leg length of a 45-degree chamfer line, shown behind the chamfer symbol
// (type 0) or followed by the by-or-count symbol and "45°" (type 1), on a text joined to the middle
// of the line by a leader that leaves along the line's perpendicular. Its frame keeps the line's
// midpoint at the origin; the line's ends are stored in it as the reference line.
#include "core/zv_ptr_base.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/text/ZVRefLine.h"
#include "entities/text/ZVWitness.h"

class ZVLine;

class ZVChamferDim : public zv_stored<ZVChamferDim, ZVDimension> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVChamferDim", "CHD", 1};

    ZVChamferDim();  // for the reader
    // The creation command's form: attaches the line (outside mode 2 it must reach one, else
    // g_error: the creating command is abandoned).
    ZVChamferDim(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m, const char* prefix,
                 const char* suffix, ZVLocation* textLocation, const zv_ptr<ZVLine>& line, unsigned char type,
                 unsigned char actualUnits, double actualUnitScale, ZVDispView* view);
    // A free dimension of a reference line (mode 2 only, else g_error): the frame moves onto the
    // line's midpoint.
    ZVChamferDim(const ZVDimAttrib& attrib, const ZVMatrix& m, unsigned char actualUnits,
                 double actualUnitScale, const ZVCoord& textPosition, const ZVRefLine& line,
                 unsigned char type);
    ZVChamferDim(const ZVChamferDim& other) = default;
    ZVChamferDim& operator=(const ZVChamferDim& other) = default;

    void stream(g_stream& s) override;
    void initialize() override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    void forget(const g_forget_event& event) override;
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(15); }
    bool IsAttached() const override;
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // Stretch: a reference-line end lying inside the box (world) moves by offset, the frame is
    // centred on the line again and the value measured; 0. Nothing inside: nothing changes.
    bool InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const override;
    int BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) override;
    // The dimension's arrays, adRefLn, CHAMFDIM and DIMEXTRA; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    void RefreshDisplay() override;
    // Formats the value as the base does, then puts the chamfer symbol in front (type 0) or the
    // by-or-count symbol and "45°" after the primary value (type 1).
    void UpdateDisplayValue() override;
    void SetAttrib(const ZVDimAttrib& attrib) override;
    using ZVDimension::SetAttrib;

    // 0. Outside mode 2 a pointer that reaches no line takes the dimension away.
    int SetChamferLine(const zv_ptr<ZVLine>& line);
    const zv_ptr<ZVLine>& GetChamferLine() const { return line_; }
    unsigned char GetType() const { return type_; }
    void SetType(unsigned char type);
    const ZVRefLine& GetRefLine() const { return refLine_; }
    int SetRefLine(const ZVRefLine& line);
    const ZVLeader& GetLeader() const { return leader_; }

private:
    void CalculateValue();
    void AddSymbol();
    // -1 when the text box straddles the frame's X axis, 1 when it straddles the Y axis, else 0.
    int TextCrossesOrigin() const;
    // Moves the frame onto the reference line's midpoint, keeping everything's world place.
    void Recentre();

    ZVLeader leader_;
    ZVRefLine refLine_;
    zv_ptr<ZVLine> line_{static_cast<std::uint8_t>(ZVWinApp::s_nDimAssociativity == 2 ? 2 : 6)};
    unsigned char type_ = 0;
};
