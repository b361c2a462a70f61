#pragma once
// A dimension put together from free drafting parts: a note carrying the text, and any number of
// reference lines, reference arcs and arrowheads in the note's own coordinates. It measures
// nothing and computes nothing from geometry; when its text follows its base location the parts
// keep their place. It has no macro export, and never draws the note's empty box.
#include "entities/text/ZVArrowhead.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVRefLine.h"
#include "platform/objstore/g_array.h"

class ZVGenericDim : public zv_stored<ZVGenericDim, ZVNote> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVGenericDim", "GD", 1};

    ZVGenericDim();  // for the reader
    ZVGenericDim(const ZVNoteAttrib& attrib, std::uint32_t id, const ZVMatrix& m, const char* text,
                 const g_array<ZVRefLine>& lines, const g_array<ZVRefArc>& arcs,
                 const g_array<ZVArrowhead>& arrows, ZVDispView* view);
    ZVGenericDim(ZVBase* parent, const ZVNoteAttrib& attrib, const ZVMatrix& m, const zv_string& text,
                 const g_array<ZVRefLine>& lines, const g_array<ZVRefArc>& arcs,
                 const g_array<ZVArrowhead>& arrows, ZVLocation* base, ZVDispView* view);
    ZVGenericDim(const ZVGenericDim& other) = default;
    ZVGenericDim& operator=(const ZVGenericDim& other) = default;

    // After the note: the lines, arcs and arrowheads, each counted; a count the bytes left cannot
    // hold refuses the stream.
    void stream(g_stream& s) override;
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(16); }
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Stores the argument and answers it.
    bool SetDrawEmptyBox(bool draw) override;

    int GetNumRefLines() const { return static_cast<int>(lines_.size()); }
    int GetNumRefArcs() const { return static_cast<int>(arcs_.size()); }
    int GetNumArrowheads() const { return static_cast<int>(arrows_.size()); }
    // -1 when there is none; an index past the end reads the last. The index read.
    int GetRefLine(unsigned long index, ZVRefLine& out) const;
    int GetRefArc(unsigned long index, ZVRefArc& out) const;
    int GetArrowhead(unsigned long index, ZVArrowhead& out) const;
    // The count appends, a smaller index replaces; -1 (nothing changed) beyond the count. No redraw.
    int SetRefLine(unsigned long index, const ZVRefLine& line);
    int SetRefLine(unsigned long index, const ZVCoord& start, const ZVCoord& end);
    int SetRefArc(unsigned long index, const ZVRefArc& arc);
    int SetArrowhead(unsigned long index, const ZVArrowhead& arrow);

private:
    g_array<ZVRefLine> lines_;
    g_array<ZVRefArc> arcs_;
    g_array<ZVArrowhead> arrows_;
};
