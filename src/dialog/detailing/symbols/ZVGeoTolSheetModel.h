#pragma once
// The feature control frame sheet without its controls: the rules that combine its three frame
// pages into the symbol's rows, the enabling of each frame page's controls and of its datum
// fields, the datum references a page's fields make, and the settings the sheet keeps. The Qt
// pages are thin views over these.
//
// A frame page's state: 0 no frame in the row (never for row 1), 1 a single frame, 2 a row of a
// composite frame, 3 a boundary frame (row 1 only). Its symbol is an index 0 to 13 into the
// characteristic symbols (SymbolCode).
#include "entities/annotations/ZVFeatureControlFrame.h"

#include <array>
#include <string>
#include <vector>

class ZVDatum;
class ZVGeoTol;

namespace ZVGdtRules {

constexpr int kSymbols = 14;
// The characteristic's symbol code of an index (straightness 37, ..., total runout 46); the index
// of a code (the first that matches; 0 for an unknown code).
int SymbolCode(int index);
int SymbolIndex(int code);

struct Row {
    int state = 0;
    int symbol = 0;
    bool operator==(const Row&) const = default;
};
using Rows = std::array<Row, 3>;

// The combination rules of the three pages: a boundary frame 1 makes row 2 a single position
// frame and drops row 3; a composite frame 1 makes row 2 a composite row with its symbol; a
// composite row 2 below a frame 1 that was not composite adds row 3 with row 2's symbol; rows
// below a missing row 2 go. `firstBefore` is row 1's state before the change.
void CombineRows(Rows& rows, int firstBefore);
// The frame type of row `row` (0 to 2) as the rows stand.
unsigned char FrameType(int row, const Rows& rows);

// A page's six datum fields: first and second datum of the primary, secondary and tertiary
// compartments, their conditions (codes 0, 24 to 26) and the datum symbols they were linked to.
struct DatumFields {
    std::array<std::string, 6> text;
    std::array<int, 6> condition{};
    std::array<ZVDatum*, 6> link{};
};
// The references the fields make for a frame of symbol `symbol`: none for symbols 0 to 3 or
// without a primary letter; a secondary only after a primary and not for symbols 10 and 11; a
// tertiary only after a secondary and not for symbols 5, 7, 8, 12 and 13.
std::vector<DatumRef> RebuildDatums(int symbol, const DatumFields& fields);

// What a frame page enables.
struct FrameControls {
    std::array<bool, 4> state{};     // the state radios 0 to 3
    std::array<bool, kSymbols> symbols{};
    bool values = false;             // name, modifier, tolerance, material condition
    bool perUnit = false, maximum = false;
    bool projected = false;          // the check; its value field follows the check
    bool envelope = false, freeState = false, statistical = false, tangentPlane = false,
         reciprocity = false;
    bool clearProjected = false;     // the row may carry no projected zone
    bool toStraightness = false;     // the row's symmetry is not offered by the standard
};
// `frame` 0 to 2; the rows as combined; the symbol's drafting standard.
FrameControls UpdateControls(int frame, const Rows& rows, int standard);

// Which of the twelve datum controls are enabled: the six fields, then the six conditions.
std::array<bool, 12> UpdateDatumControls(int state, int symbol, const std::array<std::string, 6>& text);

// The tolerance text of a frame: the per-unit text joins it (" / ") for symbols 0 and 1 only;
// and a stored tolerance split back into the two fields.
std::string ComposeTolerance(int symbol, const std::string& tolerance, const std::string& perUnit);
void SplitTolerance(const std::string& text, std::string& tolerance, std::string& perUnit);

}  // namespace ZVGdtRules

// The sheet's frame pages over one symbol (the command's template or a placed symbol, changed at
// once). Placing starts from the stored first frame and options; editing from the symbol.
class ZVGeoTolSheetModel {
public:
    struct Page {
        ZVGdtRules::Row row;
        FeatureControlFrame frame;  // the page's working frame (its symbol follows the row)
        ZVGdtRules::DatumFields datums;
    };

    ZVGeoTolSheetModel(ZVGeoTol& symbol, bool editing);

    const Page& GetPage(int frame) const { return pages_[static_cast<std::size_t>(frame)]; }
    ZVGdtRules::Rows Rows() const;

    // A state radio: false (nothing changes) when the page does not offer it.
    bool SetState(int frame, int state);
    bool SetSymbol(int frame, int symbol);
    void SetTolerance(int frame, const std::string& tolerance, const std::string& perUnit);
    // The tolerance compartment's own values. Each is refused (false, nothing changes) while the
    // page does not offer it: the maximum for perpendicularity and parallelism, the projected
    // zone for single perpendicularity and position frames, the envelope outside standards 1 and
    // 2, the statistical mark outside standard 1.
    enum Mark { kEnvelope, kFreeState, kStatistical, kTangentPlane, kReciprocity };
    bool SetModifier(int frame, int modifier);  // 0 none, 1 diameter, ... 5 controlled radius
    bool SetMaterial(int frame, int index);     // 0 none, 1 maximum, 2 regardless of size, 3 least
    bool SetMaximum(int frame, const std::string& maximum);
    bool SetProjected(int frame, bool projected, const std::string& value);
    bool SetMark(int frame, Mark mark, bool on);
    static bool IsMarked(const FeatureControlFrame& frame, Mark mark);
    // A material condition's index (0 to 3) and its symbol code (0, 24, 25, 26); another code reads
    // as index 0.
    static int MaterialCode(int index);
    static int MaterialIndex(int code);
    void SetDatum(int frame, int field, const std::string& text, int condition);
    // A datum feature symbol picked for a field: the field takes its letter and links it.
    void PickDatum(int frame, int field, ZVDatum& datum);
    void SetStandard(int standard);
    int Standard() const;

    // The leader choice 0 to 5 (elbow, linear, stacked, several elbows, two points, circular) and
    // the symbol's leader type code it stands for; placing starts from the stored one, editing from
    // the symbol's. A new choice lays the leaders out around a point below left of the symbol.
    static int LeaderCode(int index);
    static int LeaderIndex(int code);  // 6 for a code without a choice
    int Leader() const;
    void SetLeader(int index);
    bool Repeat() const { return repeat_; }
    void SetRepeat(bool repeat) { repeat_ = repeat; }

    // The options of the whole symbol. The note under the frame is either "between" the first
    // and second texts or the other text alone; the filled mark is only kept for the next placing.
    // The orientation (horizontal, vertical, aligned) counts for the two-point leader only, the
    // arrows (inside, outside, automatic) for the two-point and circular ones: a choice made for
    // another leader is kept and applied when that leader is chosen.
    struct Options {
        bool allAround = false;
        bool between = false;
        std::string first, second, other;
        bool filled = true;
        int orientation = 0;
        int arrows = 0;
    };
    const Options& GetOptions() const { return options_; }
    void SetAllAround(bool on);
    void SetBetween(bool between, const std::string& first, const std::string& second);
    void SetOtherText(const std::string& text);
    void SetFilled(bool on) { options_.filled = on; }
    void SetOrientation(int orientation);
    void SetArrows(int arrows);
    bool OrientationOffered() const { return Leader() == 4; }
    bool ArrowsOffered() const { return Leader() == 4 || Leader() == 5; }

    // The datum feature symbol hanging on the frame: a letter makes a new one (attached below the
    // frame, or above), an empty letter drops it.
    std::string AttachedLetter() const;
    void SetAttachedLetter(const std::string& letter, bool below);

    // The symbol's rows again from the pages.
    void RebuildFrames();
    // What page `frame` (0 to 2) offers now.
    ZVGdtRules::FrameControls Controls(int frame) const;
    // The stored first frame and options for the next placing (placing only).
    void Store() const;

private:
    void ApplyNote();
    void ApplyLeaderOptions();

    ZVGeoTol& symbol_;
    bool editing_;
    std::array<Page, 3> pages_;
    std::array<std::string, 3> tolerance_, perUnit_;
    bool repeat_ = true;
    Options options_;
};
