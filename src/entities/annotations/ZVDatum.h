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
    ZVLocation* GetLeaderLoc() const { return leaderLoc_.get(); }
    unsigned char GetLeaderType() const override { return attachment_ <= 1 ? 1 : 0; }
    unsigned long GetNumLeaders() const override { return attachment_ <= 1 ? 1 : 0; }
    // The drawn box's width: the nominal width, or the letter's width plus one character cell when
    // the letter does not fit.
    double GetBoxWidth() const;

protected:
    void UpdateTextBox() override;

private:
    double NominalWidth() const { return (standard_ == 1 ? 4 : 2) * GetHeight(); }
    double LetterWidth() const;

    std::string letter_;
    unsigned char standard_ = 0;
    unsigned char attachment_ = 0;
    ZVLeader leader_;
    ZVWitness witness_;
    g_ptr<ZVLocation> leaderLoc_{kPtrOwning};
};
