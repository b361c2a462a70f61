#pragma once
// What the part asks of the pane that lists a sheet's drawing views and the levels each shows: to
// show the part again once its views may have changed (an undo step closed, an undo or a redo).
// The pane registers with the part database (ZVDatabase::RegisterInstLevelView) and leaves before
// it goes.
class ZVInstLevelViewLink {
public:
    virtual void InstancesChanged() = 0;

protected:
    ~ZVInstLevelViewLink() = default;
};
