#pragma once
// The leader and witness page without its controls: witness style and gap, arrow direction, both
// arrowheads and the arrow gap, leader style and distance, and the witness, arrow and leader
// colours and pens used while component attributes are on. Gaps are held as fractions and shown
// as percentages. A choice of -1 (nothing chosen), 254 or 255 leaves that value as each entity has
// it; so does a gap or distance at a marker (an empty field). Which controls are enabled follows
// the kinds of entity the sheet edits.
#include "dialog/detailing/dimensions/ZVDimSettingsSheetModel.h"
#include "entities/object/TriState.h"

#include <cstdint>
#include <set>
#include <string>

class ZVDimension;
class ZVEntity;
struct ZVBasicAttrib;

class DimLeadWitPageModel : public ZVDetailPageModel {
public:
    enum Control : int {
        kWitnessHeading = 5104,
        kWitness = 1382,
        kWitnessLabel = 1374,
        kWitnessGap = 1387,
        kWitnessGapLabel = 1376,
        kWitnessAttrib = 1253,
        kArrowHeading = 5105,
        kArrowDirection = 1367,
        kArrowDirectionLabel = 1381,
        kFirstArrow = 1368,
        kFirstArrowLabel = 5107,
        kSecondArrow = 1369,
        kSecondArrowLabel = 5108,
        kArrowGap = 1385,
        kArrowGapLabel = 1378,
        kArrowAttrib = 1254,
        kLeaderHeading = 5106,
        kLeader = 1370,
        kLeaderLabel = 1379,
        kDistanceFirst = 1443,
        kDistanceSecond = 1442,
        kDistance = 1388,
        kDistanceLabel = 1383,
        kLeaderAttrib = 1255,
        kComponents = 1252,
    };
    static constexpr double kMaxWitnessGap = 999999.0;  // percent
    static constexpr double kMaxArrowGap = 99999.0;     // percent
    static constexpr double kMaxDistance = 999999.0;
    enum Component : int { kWitnessPart = 0, kArrowPart, kLeaderPart };

    explicit DimLeadWitPageModel(ZVDimSettingsSheetModel& sheet);

    const char* Title() const override { return "Detail Settings LeaderWitness Page"; }
    void Load() override;
    bool IsEnabled(int controlId) const override;

    // ---- values
    int Witness() const { return witness_; }
    int ArrowDirection() const { return arrowDirection_; }
    int FirstArrow() const { return firstArrow_; }
    int SecondArrow() const { return secondArrow_; }
    int Leader() const { return leader_; }
    int DistanceOption() const { return distanceOption_; }
    double WitnessGap() const { return witnessGap_; }  // fractions; markers for an empty field
    double ArrowGap() const { return arrowGap_; }
    double Distance() const { return distance_; }
    TriState Components() const { return components_; }
    std::uint8_t Colour(Component part) const { return colour_[part]; }
    std::uint8_t Pen(Component part) const { return pen_[part]; }
    // What the percentage fields show: fraction x 100, or the marker for an empty field.
    static double Percent(double fraction);

    // ---- the user's changes (each marks the page modified)
    void SetWitness(int style);
    void SetArrowDirection(int direction);
    void SetFirstArrow(int type);
    void SetSecondArrow(int type);
    void SetLeader(int style);
    void SetDistanceOption(int option);
    // Typed percentages and the distance, kept in range when the field is left; a marker empties it.
    void SetWitnessGapPercent(double percent);
    void SetArrowGapPercent(double percent);
    void SetDistance(double distance);
    // The general page's standard 3 has no witness gap: shown as 0, without marking the page.
    void ZeroWitnessGap() { witnessGap_ = 0.0; }
    // The component check: an indeterminate click leaves it off.
    void ClickComponents(TriState state);
    // OK of a component's colour-and-pen dialog.
    void SetComponentAttrib(Component part, std::uint8_t colour, std::uint8_t pen);
    // With component attributes on, each record gets its component's colour and pen; otherwise
    // all of them are 255 (leave the entity's own).
    void GetComponentAttribs(ZVBasicAttrib& witness, ZVBasicAttrib& leader, ZVBasicAttrib& arrow) const;

protected:
    void WriteLines(std::string& out) const override;
    void StoreActive() override;
    void ApplyToEntities() override;

private:
    void Enable();
    void ApplyTo(ZVEntity& entity) const;
    void ApplyDimension(ZVDimension& dim) const;
    void StoreWorkingChoices() const;

    int witness_ = -1, arrowDirection_ = -1, firstArrow_ = -1, secondArrow_ = -1, leader_ = -1;
    int distanceOption_ = -1;
    double witnessGap_ = 0, arrowGap_ = 0, distance_ = 0;
    TriState components_ = TriNo;
    std::uint8_t colour_[3] = {0, 0, 0};
    std::uint8_t pen_[3] = {1, 1, 1};
    std::set<int> enabled_;
};
