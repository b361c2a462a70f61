#pragma once
// A part document as the "@" part variables read it (ZVMLSystemVars::Part): its active settings
// (those of the part edited in context, when there is one), active level, construction plane and
// palette, the orientation of its active view, the main frame's cursor position, its first view,
// and the values of the entity classes the variable layer cannot reach. Reads only; it changes
// nothing in the part.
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
    // The main frame's last world position under the cursor; the active construction plane; the
    // document's first view (its window's corners as its camera shows them).
    bool CursorPosition(ZVCoord& position) const override;
    bool WorldToCPlane(ZVCoord& position) const override;
    bool FirstViewFromWorld(ZVCoord& position) const override;
    bool FirstViewWindow(ZVCoord& lower, ZVCoord& upper) const override;
    bool FirstViewDisplayView(int& number) const override;
    // 1 while a layout is shown, else as the model window's viewport arrangement has them.
    bool ViewportCount(int& count) const override;
    // The last entity's text attributes, dimension record, leaders, witness and reference lines and
    // arcs, text and font, as the entity's class gives them.
    int EntityValue(const char* name, const ZVEntity& entity, int i, double& value) const override;
    int EntityValue(const char* name, const ZVEntity& entity, int i, int& value) const override;
    int EntityValue(const char* name, const ZVEntity& entity, int i, int j, double& value) const override;
    bool EntityValue(const char* name, const ZVEntity& entity, std::string& text) const override;

private:
    ZVPartDoc& doc_;
};
