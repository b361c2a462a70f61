#pragma once
// What the part database asks of a level pane that shows its levels: to move the active mark
// when the active level changes. The pane registers with the database (ZVDatabase::
// RegisterLevelView) and leaves before it goes.
class ZVLevelViewLink {
public:
    virtual void UpdateActiveLevel() = 0;

protected:
    ~ZVLevelViewLink() = default;
};
