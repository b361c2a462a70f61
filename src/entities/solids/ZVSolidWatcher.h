#pragma once
// What keeps a picture of solids of its own (a section view on a drawing sheet): told by each solid
// whose body changed, so that it can cut again.
class ZVSolid;

class ZVSolidWatcher {
public:
    virtual void OnSolidChanged(ZVSolid* solid) = 0;

protected:
    ~ZVSolidWatcher() = default;
};
