#pragma once
// A part document as the "@" part variables read it (ZVMLSystemVars::Part): its active settings
// (those of the part edited in context, when there is one), active level, construction plane and
// palette, and the orientation of its active view. Reads only; it changes nothing in the part.
#include "entities/variables/ZVMLSystemVars.h"

class ZVPartDoc;

class ZVMLPartSettings : public ZVMLSystemVars::Part {
public:
    // Keeps a reference to the document for its own lifetime.
    explicit ZVMLPartSettings(ZVPartDoc& doc) : doc_(doc) {}

    int GetSetting(int id, int& value) const override;
    int GetSetting(int id, double& value) const override;
    int GetSetting(int id, std::string& value) const override;
    int ActiveLevelNumber() const override;
    int ActiveCPlaneNumber() const override;
    bool ActiveCPlaneMatrix(double (&values)[16]) const override;
    std::uint32_t PaletteColour(int index) const override;
    // The active view's (else the first view's) orientation; the top view without views.
    void DisplayViewMatrix(double (&values)[16]) const override;

private:
    ZVPartDoc& doc_;
};
