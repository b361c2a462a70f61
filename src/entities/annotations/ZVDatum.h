#pragma once
// The datum feature symbol: a datum letter in a box 2h high (4h wide with a dash each side of the
// letter under standard 1), with a leader and the datum arrowhead to the datum feature. Frames of
// geometric tolerances read its letter and become its dependents, so that a new letter reaches
// every frame that names it. A geometric tolerance may own one as its child.
#include "entities/text/ZVText.h"

#include <string>

class ZVDatum : public zv_stored<ZVDatum, ZVText> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVDatum", "DAT", 1};

    ZVDatum();  // for the reader
    ZVDatum(ZVBase* parent, const ZVTextAttrib& attrib, const char* letter, unsigned char standard,
            const ZVMatrix& m, ZVLocation* base, ZVDispView* view);
    ZVDatum(const ZVDatum& other) = default;
    ZVDatum& operator=(const ZVDatum& other) = default;

    // After the text: letter, standard, attachment, leader, witness, leader location.
    void stream(g_stream& s) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // The text, the letter, the dashes of standard 1, the box, the leader with its arrowhead and the
    // stub.
    int AddToHDB(bool ref) override;
    void Update(const ZVBase* changed) override;
    std::string GetTypeString() const override;
    // Its property sheet inside one undo step: 0 after OK, 13 after cancel or without a sheet.
    Events Edit(const ZVCoord& pick) override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(20); }
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }

    std::string GetText() const { return letter_; }
    void SetText(const char* letter);
    unsigned char GetStandard() const { return standard_; }
    void SetStandard(unsigned char standard);
    unsigned char GetAttachment() const { return attachment_; }
    // 0..7 stored; anything else stores 0 and gives 29.
    int SetAttachment(unsigned char attachment);
    const ZVLeader& GetLeader() const { return leader_; }
    const ZVWitness& GetWitness() const { return witness_; }
    void SetWitness(const ZVWitness& witness);
    ZVLocation* GetLeaderLoc() const { return leaderLoc_.get(); }
    // The point of the datum feature, or an entity location on the text the symbol stacks on.
    void SetLeaderLoc(ZVLocation* location);
    // Index 0 only (29 otherwise): the leader location, followed at once; a fixed point is used once.
    int SetLocation(unsigned long index, ZVLocation* location) override;
    void BuildLeaders() { UpdateVector(ZVCoord(0, 0, 0)); }
    // Near the leader's end (half its distance from the origin or more): 1 and the arrowhead's point;
    // else 0 and the origin. World coordinates both ways.
    unsigned long NearestLeaderPoint(ZVCoord& point) override;
    // The text moves itself; the leader and the stub, in the symbol's coordinates, follow the rest of
    // the transform.
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    unsigned char GetLeaderType() const override { return attachment_ <= 1 ? 1 : 0; }
    unsigned long GetNumLeaders() const override { return attachment_ <= 1 ? 1 : 0; }
    // The drawn box's width: the nominal width, or the letter's width plus one character cell when
    // the letter does not fit.
    double GetBoxWidth() const;
    // The symbol as plain lines in its own coordinates, as drawn: the two dashes of standard 1, then
    // the box as one closed line from its top left corner down; the letter's lower left corner in
    // `textPosition`. 0.
    int GetExportSymbolGeometry(g_array<ZVWitness>& lines, ZVCoord& textPosition) const;

protected:
    void UpdateTextBox() override;
    // The leader layout of the attachment: attached by a stub (0), in line with the feature (1),
    // above or below another text (2, 3); 4 to 7 keep the leader as it is.
    void UpdateVector(const ZVCoord& shift) override;

private:
    void LayOutAttached(const ZVCoord& shift);
    void LayOutExtension(const ZVCoord& shift);
    void LayOutStacked();
    // The leader location's point in the symbol's coordinates (valid ones), `fallback` otherwise; a
    // lost location is forgotten, a fixed one after use.
    ZVCoord LeaderPoint(const ZVCoord& fallback);
    void InsertLeaderPos(int at, int blank);
    double NominalWidth() const { return (standard_ == 1 ? 4 : 2) * GetHeight(); }
    double LetterWidth() const;

    std::string letter_;
    unsigned char standard_ = 0;
    unsigned char attachment_ = 0;
    ZVLeader leader_;
    ZVWitness witness_;
    g_ptr<ZVLocation> leaderLoc_{kPtrOwning};
};
