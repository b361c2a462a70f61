#pragma once
// A layout: a sheet on which drawing instances show the model. Stand-in until the layouts-and-
// drawing-instances issue builds the real class: the document's active layout, its display
// segment, its instances, its active instance and border are all that entity display and the
// layout window ask of it. It is not stored in a part: whoever makes one owns it.
#include "base/ZVResultCode.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

class ZVDrawInst;
class ZVLevel;

class ZVLayout {
public:
    // The layout's name; it also names the layout's settings record in its part.
    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // Non-zero while the layout is displayed.
    long GetSegmentKey() const { return segmentKey_; }
    void SetSegmentKey(long key) { segmentKey_ = key; }
    void AddInstance(ZVDrawInst* inst) { instances_.push_back(inst); }
    // The layout's drawing instances, appended to `set`; nested layouts have none here.
    void GetInstances(std::vector<ZVDrawInst*>& set, bool) const {
        set.insert(set.end(), instances_.begin(), instances_.end());
    }

    // The instance that commands on the sheet work in (null: none), shown active while it is.
    ZVDrawInst* GetActiveInstance() const { return activeInstance_; }
    void SetActiveInstance(ZVDrawInst* inst) { activeInstance_ = inst; }
    // Whether the sheet's border is drawn.
    bool GetBorder() const { return border_; }
    void SetBorder(bool on) { border_ = on; }

    // The layout's own levels and the one new entities of the layout go on (null: none yet).
    void AddLevel(ZVLevel* level) { levels_.push_back(level); }
    const std::vector<ZVLevel*>& GetLevels() const { return levels_; }
    ZVLevel* GetActiveLevel() const { return activeLevel_; }
    // 29 for a level that is not one of the layout's own; null clears the active level.
    int SetActiveLevel(ZVLevel* level) {
        if (level && std::find(levels_.begin(), levels_.end(), level) == levels_.end()) return kZVInvalid;
        activeLevel_ = level;
        return 0;
    }

private:
    std::vector<ZVLevel*> levels_;
    ZVLevel* activeLevel_ = nullptr;
    long segmentKey_ = 0;
    std::string name_;
    std::vector<ZVDrawInst*> instances_;
    ZVDrawInst* activeInstance_ = nullptr;
    bool border_ = true;
};
