#include "macro/ZVMLPartSettings.h"

#include "core/ZVMatrix.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/structure/ZVLevel.h"

int ZVMLPartSettings::GetSetting(int id, int& value) const {
    return doc_.Get(id, value, true);
}
int ZVMLPartSettings::GetSetting(int id, double& value) const {
    return doc_.Get(id, value, true);
}
int ZVMLPartSettings::GetSetting(int id, std::string& value) const {
    return doc_.Get(id, value, true);
}

int ZVMLPartSettings::ActiveLevelNumber() const {
    const ZVLevel* level = doc_.GetActiveLevel(false);
    return level ? level->GetLevelNumber() : 0;
}

int ZVMLPartSettings::ActiveCPlaneNumber() const {
    return doc_.GetActiveCPlane() ? static_cast<int>(doc_.GetCPlaneNumber()) : -1;
}

bool ZVMLPartSettings::ActiveCPlaneMatrix(double (&values)[16]) const {
    ZVMatrix m;
    if (!doc_.GetActiveCPlane() || doc_.GetActiveCPlaneMatrix(m) != 0) return false;
    m.GetValues(values);
    return true;
}

std::uint32_t ZVMLPartSettings::PaletteColour(int index) const {
    const auto palette = doc_.GetPalette(true);
    return index >= 0 && static_cast<std::size_t>(index) < palette.size()
               ? palette[static_cast<std::size_t>(index)]
               : 0;
}

void ZVMLPartSettings::DisplayViewMatrix(double (&values)[16]) const {
    const ZVPartView* view = doc_.GetPartView(-1);
    if (!view) view = doc_.GetPartView(0);
    ZVMatrix m;
    if (view) view->GetDisplayMatrix(m);
    m.GetValues(values);
}
