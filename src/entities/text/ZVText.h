#pragma once
// The entity every drafting annotation is built on (notes, labels, dimensions, balloons, symbols):
// the text attributes, the attributes of the drawn components, the text box, the display view the
// text belongs to, and the base location it follows. It draws no characters itself: the derived
// classes draw their strings, leaders and components.
//
// Leaders: a plain text has none; the leader operations answer as a text without leaders and the
// derived classes replace them.
#include "entities/object/ZVEntity.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/text/ZVWitness.h"

#include <cstdint>
#include <string>

class ZVDispView;
class ZVLocation;

class ZVText : public zv_stored<ZVText, ZVEntity> {
public:
    // Version 2 streams the component attributes and the super/subscript scale.
    static constexpr g_type_tag kStoredAs{"ZV", "ZVText", "TX", 2};

    ZVText();  // for the reader
    ZVText(const ZVText& other) = default;
    ZVText& operator=(const ZVText& other) = default;

    void stream(g_stream& s) override;
    void initialize() override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // Follows the base location (when `changed` is null or is it).
    void Update(const ZVBase* changed) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(38); }
    // Prepares the text's segment for view-dependent drafting display (drawn and picked only in
    // its own display view), then the entity display. Nothing with `ref`.
    int AddToHDB(bool ref) override;
    // The entity's lines, then font, sizes, angles (in degrees), spacing, path, alignments, flags
    // and the component colours and pens (an unset one as the text's own).
    int OnVerifyEntity(std::string& text, int& line) override;
    // The database browser's rows: the entity's, then every text and component value.
    int AddToTree(ZVDoctorNode* node, int item) const override;
    bool IsDetailEnt() const override { return true; }
    // The drag of the text and its leaders (ZVTextMoves); 13 while none is registered.
    Events Move(const ZVCoord& pick) override;
    // The text's displayed geometry as plain entities with its attributes, in its store without a
    // level; 0, also when it is not displayed (nothing then).
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;

    // ---- attributes
    void SetAttrib(const ZVTextAttrib& attrib);
    void SetAttrib(const ZVEntityAttrib& attrib) override;  // line style and width are always 1
    // Every text value back into the record; of the component attributes only colour, width and pen.
    void GetAttrib(ZVTextAttrib& attrib) const;
    void GetNetAttrib(ZVEntityAttrib& attrib) const override;
    void GetNetAttrib(ZVBasicAttrib& attrib) const override;
    unsigned char GetNetStyle() const override { return 1; }
    unsigned char GetNetWidth() const override { return 1; }
    int SetStyle(unsigned char) override { return 0; }
    int SetWidth(unsigned char) override { return 0; }

    const char* GetFont() const { return font_.c_str(); }
    unsigned char GetJustification() const { return justification_; }
    unsigned char GetPath() const { return path_; }
    unsigned char GetHorAlign() const { return horzAlign_; }
    unsigned char GetVertAlign() const { return vertAlign_; }
    unsigned char GetLeaderSide() const { return leaderSide_; }
    double GetHeight() const { return height_; }
    double GetAspect() const { return aspect_; }
    double GetTextAngle() const { return angle_; }
    double GetLineSpacing() const { return lineSpacing_; }
    double GetSlant() const { return slant_; }
    double GetSupSubScale() const { return supSubScale_; }
    bool GetMirrored() const { return mirrored_; }
    bool GetFilled() const { return filled_; }
    bool GetUnderlined() const { return underlined_; }
    bool GetStrikeThrough() const { return strikeThrough_; }
    unsigned char GetArrowStyle() const { return arrowStyle_; }
    double GetArrowHeight() const { return arrowHeight_; }
    unsigned char GetArrowColor() const { return arrowColor_; }
    unsigned char GetArrowPen() const { return arrowPen_; }
    unsigned char GetArrowWidth() const { return arrowWidth_; }
    unsigned char GetLeaderColor() const { return leaderColor_; }
    unsigned char GetLeaderPen() const { return leaderPen_; }
    unsigned char GetLeaderWidth() const { return leaderWidth_; }
    unsigned char GetWitnessColor() const { return witnessColor_; }
    unsigned char GetWitnessPen() const { return witnessPen_; }
    unsigned char GetWitnessWidth() const { return witnessWidth_; }
    bool GetUseComponentAttributes() const { return useComponentAttributes_; }
    void SetUseComponentAttributes(bool use);
    ZVLocation* GetBaseLoc() const;
    void GetTextBox(ZVCoord& upperLeft, ZVCoord& upperRight, ZVCoord& lowerLeft, ZVCoord& lowerRight) const;

    // Setters record the change and do nothing when the value is unchanged, except SetFont,
    // SetSupSubScale, SetArrowStyle and the component attribute setters, which always store.
    void SetHeight(double height);
    void SetAspect(double aspect);
    void SetLineSpacing(double spacing);
    void SetSlant(double slant);
    void SetTextAngle(double angle);  // stored normalised into [0, 2pi)
    void SetPath(unsigned char path);
    void SetFont(const char* font);
    void SetArrowHeight(double height);
    void SetLeaderSide(unsigned char side);
    void SetJustification(unsigned char justification);
    void SetMirrored(bool mirrored);
    void SetUnderlined(bool underlined);
    void SetSupSubScale(double scale);
    void SetStrikeThrough(bool strikeThrough);
    void SetFilled(bool filled);
    virtual void SetArrowStyle(unsigned char style);
    // Colours 0..63 and pens 1..8; anything else is stored as 255 (the entity's own). Width untouched.
    virtual void SetWitnessAttrib(const ZVBasicAttrib& attrib);
    virtual void SetLeaderAttrib(const ZVBasicAttrib& attrib);
    virtual void SetArrowAttrib(const ZVBasicAttrib& attrib);

    // ---- display view: a standard view 1..8 by number, a user view by pointer
    void SetDispView(unsigned number);
    void SetDispView(ZVDispView* view);
    ZVDispView* GetDispView() const;
    unsigned long GetDispViewNumber() const;

    // ---- base location and leaders
    // 0; 29 when the text deleted itself while following the new location. A fixed point is not kept.
    int SetBaseLoc(ZVLocation* location);
    virtual unsigned long GetNumLeaders() const { return 0; }
    virtual void SetStackingAlign(unsigned char) {}
    virtual unsigned char GetStackingAlign() const { return 0; }
    virtual void ClearLeaders() {}
    virtual void RemoveLeader(unsigned long) {}
    virtual void AppendLocation(ZVLocation*) {}
    virtual int SetLocation(unsigned long, ZVLocation*) { return 29; }
    virtual unsigned char GetLeaderType() const { return 0; }
    virtual unsigned long NearestLeaderPoint(ZVCoord&) { return 0; }
    // For the derived classes: 0 and the text's origin when the point lies in the text box or no
    // leader tip is nearer than the box; else the 1-based index of the nearest tip, and the tip.
    // The point is in world coordinates both ways.
    unsigned long NearestLeaderPoint(const g_array<ZVLeader>& leaders, ZVCoord& point) const;
    // The centre of the text box (z of its upper-left corner); 0.
    int GetTextCenter(ZVCoord& out) const;
    // Where a point lies against another text's box, by its diagonals: 1 top, 2 right, 3 bottom,
    // 4 left; handed to SetStackingAlign.
    void ComputeStackingAlign(ZVText* other, ZVCoord point);

    // ---- moves and transforms
    // Moves the origin by a world vector; UpdateVector gets the opposite local vector, so that
    // derived classes keep their leaders where they were.
    void MoveBase(const ZVCoord& delta);
    // Takes the frame as the world matrix with its origin at `point`.
    void MoveBase(const ZVMatrix& frame, const ZVCoord& point);
    // Types 1..4 rebuild the frame from the transformed origin, width and height points: a scale
    // scales the height (and the arrows with it), mirrors and non-uniform transforms take height
    // and aspect from the new frame, projections keep them. Type 0 is the entity's transform.
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    // After the entity's export, the arrays adTextAtt and anEntAtt that every text statement reads;
    // always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }

protected:
    virtual void UpdateTextBox() {}
    virtual void UpdateVector(const ZVCoord& localDelta);
    // The segments the components are drawn into, inside the open segment: with component
    // attributes in use, a subsegment per colour and pen ("c0cp03"); else the open segment itself.
    long GetWitnessSegment() const;
    long GetLeaderSegment() const;
    long GetArrowSegment() const;
    void OffsetTextBox(const ZVCoord& delta);
    // The anchors alone (horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 middle, 2 bottom),
    // for the derived classes that set them as a pair; the caller backs up and redraws.
    void StoreAlignments(unsigned char horizontal, unsigned char vertical) {
        horzAlign_ = horizontal;
        vertAlign_ = vertical;
    }
    void SetTextBox(const ZVCoord& upperLeft, const ZVCoord& upperRight, const ZVCoord& lowerLeft,
                    const ZVCoord& lowerRight);

private:
    void SetLocalAttrib(const ZVTextAttrib& attrib);
    void Changed(bool textBox);

    std::string font_;
    unsigned char justification_ = 0;
    unsigned char path_ = 0;
    unsigned char horzAlign_ = 0;
    unsigned char vertAlign_ = 0;
    bool useComponentAttributes_ = false;
    unsigned char arrowColor_ = 255, arrowPen_ = 255, arrowWidth_ = 255;
    unsigned char leaderColor_ = 255, leaderPen_ = 255, leaderWidth_ = 255;
    unsigned char witnessColor_ = 255, witnessPen_ = 255, witnessWidth_ = 255;
    unsigned char arrowStyle_ = 0;
    double arrowHeight_ = 1.0;
    double height_ = 1.0;
    double aspect_ = 1.0;
    double angle_ = 0.0;
    double lineSpacing_ = 1.0;
    double slant_ = 0.0;
    double supSubScale_ = 0.5;
    bool mirrored_ = false;
    bool filled_ = false;
    bool underlined_ = false;
    bool strikeThrough_ = false;
    unsigned char leaderSide_ = 2;
    g_ptr<ZVDispView> dispView_{kPtrStandard};
    std::uint32_t dispViewNumber_ = 0;
    ZVCoord upperLeft_, upperRight_, lowerLeft_, lowerRight_;
    g_ptr<ZVLocation> base_{kPtrOwning};

protected:
    // The derived classes construct texts.
    ZVText(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVLocation* base, ZVDispView* view);
    ZVText(const ZVTextAttrib& attrib, std::uint32_t id, const ZVMatrix& m, ZVDispView* view, ZVLocation* base,
           ZVBase* parent);
};
