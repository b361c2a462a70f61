#pragma once
// The balloon page without its controls. It works on the balloon itself (the command's template):
// every choice goes into it at once. Placing, it starts from the settings of section "Detail" (a
// damaged one reads as its default: a type past 9 is type 0) and gives its values back to them
// however the sheet closes; editing writes no setting and offers neither increment nor repeat.
// The leader list loses its two-leader entry for the types 6 to 9, a balloon with two leaders
// then taking one.
#include <string>

class ZVBalloon;

class ZVBalloonPageModel {
public:
    ZVBalloonPageModel(ZVBalloon& balloon, bool editing);

    bool Editing() const { return editing_; }
    int Type() const;
    int LeaderEntries() const;
    int LeaderEntry() const;
    bool SplitEnabled() const { return Type() == 3; }
    int Increment() const { return increment_; }
    bool Repeat() const { return repeat_; }
    // The balloon's own texts, diameter ratio and arrowhead, as the page shows them.
    std::string Primary() const;
    std::string Split() const;
    double Ratio() const;
    int Arrow() const;

    void SetType(int type);  // 0 to 9
    void SetLeaderEntry(int entry);
    void SetPrimary(const std::string& text);
    void SetSplit(const std::string& text);
    void SetArrow(int style);
    bool LeaveRatio(std::string& text);
    bool LeaveIncrement(std::string& text);
    void SetRepeat(bool repeat) { repeat_ = repeat && !editing_; }

    void Store() const;

private:
    ZVBalloon& balloon_;
    bool editing_;
    int increment_ = 1;
    bool repeat_ = false;
};
