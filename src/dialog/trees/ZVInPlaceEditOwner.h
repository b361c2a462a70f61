#pragma once
// What an in-place editor of a tree cell (a list of styles, widths or pens, a colour popup) tells
// the tree that opened it when the user has chosen: end the edit, accepting the choice or not. The
// tree then reads the editor's value and destroys it.
class ZVInPlaceEditOwner {
public:
    virtual ~ZVInPlaceEditOwner() = default;
    virtual void ProcessAndDestroyEditLabel(bool accept) = 0;
};
