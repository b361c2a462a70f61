#pragma once
// A label: a note with leaders. Beside the text runs a short horizontal shelf, and each leader
// runs from its arrowhead at a point of the model to the shelf's outer end. A leader may follow an
// associative location, so that the label keeps pointing at the geometry when it changes. With
// lines under text the text is underlined and the first leader attaches to the underline.
//
// The shelf is laid out afresh from the text box whenever the box or a leader changes: it starts
// half a character height (plus the shared witness start) off the box on the leaders' side and is
// the shared witness elbow long, both in character heights.
#include "entities/text/ZVNote.h"
#include "entities/text/ZVWitness.h"

#include <cstdint>
#include <string>
#include <vector>

class ZVLocation;

class ZVLabel : public zv_stored<ZVLabel, ZVNote> {
public:
    // Version 2 stores each leader from its arrow tip to the shelf; version 1 the other way round.
    static constexpr g_type_tag kStoredAs{"ZV", "ZVLabel", "LB", 2};

    ZVLabel();  // for the reader
    // An empty shelf, no leaders; resets the shared witness start and elbow to 0 and 2.
    ZVLabel(ZVBase* parent, const ZVNoteAttrib& attrib, const ZVMatrix& m, const zv_string& text,
            ZVLocation* base, ZVDispView* view);
    // The given shelf, leaders and the leaders' locations (null for none), parallel by index.
    ZVLabel(ZVBase* parent, const ZVNoteAttrib& attrib, const ZVMatrix& m, const zv_string& text,
            ZVLocation* base, const ZVWitness& witness, const g_array<ZVLeader>& leaders,
            const std::vector<ZVLocation*>& locations, ZVDispView* view);
    ZVLabel(const ZVNoteAttrib& attrib, std::uint32_t id, const ZVMatrix& m, const char* text,
            const ZVWitness& witness, const g_array<ZVLeader>& leaders, ZVDispView* view);
    ZVLabel(const ZVLabel& other) = default;
    ZVLabel& operator=(const ZVLabel& other) = default;

    void stream(g_stream& s) override;
    void initialize() override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // Follows the location that changed (its leader alone), or everything without one.
    void Update(const ZVBase* changed) override;
    // The note, then the shelf and leader lines and the arrowheads in their component segments.
    int AddToHDB(bool ref) override;
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    int OnVerifyEntity(std::string& text, int& line) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(10); }
    // Types other than the rigid one move the shelf and leaders with the text's frame.
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    // The text's arrays, the text, the leaders' lengths and points (from the shelf to the tip) and
    // the LABEL statement, then TEXTEXTRA for what LABEL has no field for; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;

    // ---- leaders
    const ZVWitness& GetWitness() const { return witness_; }
    void SetWitness(const ZVWitness& witness);
    const g_array<ZVLeader>& GetLeaders() const { return leaders_; }
    void SetLeaders(const g_array<ZVLeader>& leaders);
    unsigned long GetNumLeaders() const override { return static_cast<unsigned long>(leaders_.size()); }
    unsigned long GetNumLocations() const { return static_cast<unsigned long>(locations_.size()); }
    // An index at or past the end gives the last one; an empty label gives an empty leader or null.
    const ZVLeader& GetLeader(unsigned long index) const;
    ZVLocation* GetLocation(unsigned long index) const;
    // Grows the leaders to index + 1 when needed.
    void SetLeader(unsigned long index, const ZVLeader& leader);
    // Appends the leader with its arrow aligned; an associative location is kept for it (and
    // re-parented to the label), a fixed point only gives its point.
    void AddLeader(ZVLeader& leader, ZVLocation* location);
    void ClearLeaders() override;
    void RemoveLeader(unsigned long index) override;
    int SetLocation(unsigned long index, ZVLocation* location) override;
    void AppendLocation(ZVLocation* location) override;
    void BuildLeaders() { UpdateVector(ZVCoord(0, 0, 0)); }
    unsigned char GetLeaderType() const override { return 4; }
    unsigned long NearestLeaderPoint(ZVCoord& point) override {
        return ZVText::NearestLeaderPoint(leaders_, point);
    }

    // The shelf's start gap and length shared by every label laid out afterwards, in character
    // heights (0 and 2 unless changed).
    static void SetLdrWitnessStart(double start) { s_witnessStart = start; }
    static void SetLdrWitnessElbow(double elbow) { s_witnessElbow = elbow; }
    static double GetLdrWitnessStart() { return s_witnessStart; }
    static double GetLdrWitnessElbow() { return s_witnessElbow; }

    bool HasLinesUnderText() const { return linesUnderText_; }
    void SetLinesUnderText(bool on);
    virtual void ClearAutolabelFeature() {}

protected:
    void UpdateTextBox() override;
    // Lays out the shelf and every leader; `offset` is added to each stored arrow point.
    void UpdateVector(const ZVCoord& offset) override;
    // The leader's line from its arrow point (or its location's point) to the shelf's end.
    void UpdateLeader(unsigned index, const ZVCoord& offset);
    // The leader's line from `arrow` to `end`, its arrowhead at `arrow` pointing along it; the
    // stretch an arrowhead set back from its tip covers is left undrawn.
    void RunLeader(ZVLeader& leader, const ZVCoord& arrow, const ZVCoord& end) const;
    // With lines under text and a leader: the shelf along the underline and the first leader from
    // its tip (kept out of the text's band) to the underline's end; true, and the first leader is
    // laid out. False otherwise.
    bool LayUnderline();
    // The side the shelf goes on: true for the right. `decideAlone`: the automatic side is decided
    // without leaders too. `locationPoint` gets the first location's point when it was used.
    bool ShelfOnRight(const ZVCoord& offset, bool decideAlone, ZVCoord* locationPoint = nullptr);
    // The first location's point in the label's coordinates, when it gives one.
    bool FirstLocationPoint(ZVCoord& point) const;
    // Grows the leaders to the number of locations. The copies of the first keep only its first
    // two points unless `keepAllPoints`.
    void AddLeadersForLocations(bool keepAllPoints);
    void DrawLeaders() const;
    void TransformLeaders(const ZVMatrix& local);
    void SetShelf(const ZVCoord& start, const ZVCoord& end);

    static double s_witnessStart;
    static double s_witnessElbow;

private:
    void StoreLocation(std::size_t index, ZVLocation* location);
    void DropLocation(std::size_t index);
    void BindLocations();

    ZVWitness witness_;
    g_array<ZVLeader> leaders_;
    std::vector<g_ptr<ZVLocation>> locations_;
    bool linesUnderText_ = false;
};
