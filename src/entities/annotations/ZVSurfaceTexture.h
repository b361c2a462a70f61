#pragma once
// The surface-texture symbol of drawings: the 60-degree check mark with, as its type and texts ask,
// a closing bar (material removal required), a circle (removal prohibited), an extension line over
// the long leg and a lay sign, up to seven texts around it, and leaders like a label's. Its own
// note text is never drawn; the geometry is worked out from the character height whenever it is
// drawn or exported.
//
// Types: 0 basic, 3 material removal required, 6 material removal prohibited. The shape drawn
// (GetType) follows from the type and the texts: 0-2 basic (1 with a short bar for a lay sign
// alone, 2 with the extension line), 3-5 the same closed, 6 with the circle. Lay directions: 0
// none, 1 "=", 2 the perpendicular sign, 3 "X", 4 "M", 5 "C", 6 "R", 7 "P".
#include "entities/annotations/ZVLabel.h"
#include "entities/text/ZVWitnessArc.h"

#include <array>
#include <string>

class ZVSurfaceTexture : public zv_stored<ZVSurfaceTexture, ZVLabel> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSurfaceTexture", "ST", 1};
    static constexpr unsigned char kMaxLayDirection = 7;

    // The texts in the order the constructor, SetText and the statement take them.
    struct Texts {
        std::string maxRoughness, minRoughness, cutoff, roughnessSpacing, waveHeight, waveSpacing,
            materialRemoved;
    };

    ZVSurfaceTexture();  // for the reader
    ZVSurfaceTexture(ZVBase* parent, const ZVNoteAttrib& attrib, const ZVMatrix& m, ZVLocation* base,
                     ZVDispView* view);
    ZVSurfaceTexture(const ZVNoteAttrib& attrib, const ZVMatrix& m, unsigned char type,
                     unsigned char layDirection, unsigned char leaderType, double symbolAngle,
                     const Texts& texts, ZVBase* parent, ZVLocation* base, ZVDispView* view);
    ZVSurfaceTexture(const ZVSurfaceTexture& other) = default;
    ZVSurfaceTexture& operator=(const ZVSurfaceTexture& other) = default;

    void stream(g_stream& s) override;
    // The symbol, its texts, the leaders; only lines and circle when the font cannot be had.
    int AddToHDB(bool ref) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(28); }
    // The surface-texture sheet: 0 after OK (one undo step), else 13 with nothing changed.
    Events Edit(const ZVCoord& pick) override;
    // The text's arrays, the SURFACETEXTURE statement, TEXTEXTRA, and a SURFTEXTADDARROW per
    // leader; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;

    // The shape drawn, not the type last set.
    unsigned char GetType() const { return shape_; }
    unsigned char GetSymbolType() const { return type_; }
    unsigned char GetLeaderType() const override { return leaderType_; }
    unsigned char GetLayDirection() const { return layDirection_; }
    double GetSymbolAngle() const { return symbolAngle_; }
    const Texts& GetTexts() const { return texts_; }
    // These store only: the shape is not worked out again.
    void SetMaxRoughness(const std::string& s) { texts_.maxRoughness = s; }
    void SetMinRoughness(const std::string& s) { texts_.minRoughness = s; }
    void SetCutoff(const std::string& s) { texts_.cutoff = s; }
    void SetRoughnessSpacing(const std::string& s) { texts_.roughnessSpacing = s; }
    void SetWaveHt(const std::string& s) { texts_.waveHeight = s; }
    void SetWaveHtSpacing(const std::string& s) { texts_.waveSpacing = s; }
    void SetMatlRemoved(const std::string& s) { texts_.materialRemoved = s; }

    void SetType(unsigned char type);
    void SetLeaderType(unsigned char type);
    void SetLayDirection(unsigned char direction);
    void SetText(const Texts& texts);
    // The symbol has no note text of its own: these change nothing.
    void SetText(const char*) override {}
    void SetText(const zv_string&) override {}
    // Works out the shape from the type, the lay direction and the texts.
    void SetSymbol();

    // The extension line's two points for character height `height`.
    void ExtendedLine(g_array<ZVCoord>& points, double height) const;
    // The symbol's lines and circle in the symbol's coordinates; with `positions` and `shown`
    // also the shown texts' lower-left corners (in flag order) and the eight shown-flags, and the
    // lay letter. 0; -1 when the font cannot be had (no texts then); -2 without `positions` or
    // `shown` (lines and circle are given in every case).
    int GetExportSymbolGeometry(g_array<ZVWitness>& lines, g_array<ZVWitnessArc>& arcs,
                                g_array<ZVCoord>* positions, std::array<bool, 8>* shown,
                                std::string* layLetter) const;
    // The statement text: "SURFACETEXTURE type, lay, leader type, angle, seven texts".
    void GetMacroString(std::string& out) const;

protected:
    // The shelf always spans from 3 character heights left of the box's right edge to 2 right of
    // it; the shared witness start and elbow are not used.
    void UpdateVector(const ZVCoord& offset) override;

private:
    double TextWidth(const std::string& text, double height) const;  // -1: no font
    std::string Shown(int flag) const;

    double symbolAngle_ = 0.0;
    unsigned char leaderType_ = 0;
    unsigned char type_ = 0;
    unsigned char shape_ = 0;
    unsigned char layDirection_ = 0;
    Texts texts_;
};
