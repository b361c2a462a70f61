#pragma once
// A layout: a sheet on which drawing instances show the model. Stand-in until the layouts-and-
// drawing-instances issue builds the real class: the document's active layout, its display
// segment and its instances are all that entity display asks of it.
#include <vector>

class ZVDrawInst;

class ZVLayout {
public:
    // Non-zero while the layout is displayed.
    long GetSegmentKey() const { return segmentKey_; }
    void SetSegmentKey(long key) { segmentKey_ = key; }
    void AddInstance(ZVDrawInst* inst) { instances_.push_back(inst); }
    // The layout's drawing instances, appended to `set`; nested layouts have none here.
    void GetInstances(std::vector<ZVDrawInst*>& set, bool) const {
        set.insert(set.end(), instances_.begin(), instances_.end());
    }

private:
    long segmentKey_ = 0;
    std::vector<ZVDrawInst*> instances_;
};
