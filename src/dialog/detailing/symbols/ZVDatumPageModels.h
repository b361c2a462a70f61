#pragma once
// The datum page and the datum target page without their controls. Each works on its symbol (the
// command's template, or a placed symbol): a change goes into it at once.
//
// Datum: placing starts from section "Detail" ("DatumText", "DatumStandard", "DatumLeaderType")
// and gives its values back however the sheet closes; the repeat box starts from "RepeatDatum"
// (section "Misc", on) every time and is never stored. Editing starts from the datum, writes no
// setting and has no repeat box.
//
// Datum target: placing starts from section "Detail" ("DatumTargetSize", "DatumTargetID",
// "DatumTargetLeader", "DatumTargetPoint", "DatumTargetOutside", "DatumTargetMovable",
// "DatumTargetRepeat") and gives them back however the sheet closes; editing from the target.
#include <string>

class ZVDatum;
class ZVDatumTarget;

class ZVDatumPageModel {
public:
    ZVDatumPageModel(ZVDatum& datum, bool editing);

    bool Editing() const { return editing_; }
    std::string Letter() const;
    void SetLetter(const std::string& letter);  // blanks around it dropped
    int Standard() const;
    void SetStandard(int standard);  // 0 to 2
    // 0 a leader to a point or curve, 1 in line with the feature.
    int Leader() const { return leader_; }
    void SetLeader(int leader);
    bool Repeat() const { return repeat_; }
    bool RepeatShown() const { return !editing_; }
    void SetRepeat(bool repeat) { repeat_ = repeat && !editing_; }

    void Store() const;

private:
    ZVDatum& datum_;
    bool editing_;
    int leader_ = 0;
    bool repeat_ = true;
};

class ZVDatumTargetPageModel {
public:
    ZVDatumTargetPageModel(ZVDatumTarget& target, bool editing);

    bool Editing() const { return editing_; }
    std::string Size() const;
    void SetSize(const std::string& text);
    std::string Identification() const;
    void SetIdentification(const std::string& text);
    int LeaderStyle() const;
    void SetLeaderStyle(int style);  // 0 to 4
    int TargetPoint() const;
    void SetTargetPoint(int point);  // 0 to 2
    bool Outside() const;
    void SetOutside(bool outside);
    bool Movable() const;
    void SetMovable(bool movable);
    bool Repeat() const { return repeat_; }
    void SetRepeat(bool repeat) { repeat_ = repeat && !editing_; }

    void Store() const;

private:
    ZVDatumTarget& target_;
    bool editing_;
    bool repeat_ = false;
};
