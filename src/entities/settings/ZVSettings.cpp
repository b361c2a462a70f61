#include "entities/settings/ZVSettings.h"

#include "platform/storage/ZVArchive.h"

ZVSettings::ZVSettings() {
    Reset();
}

ZVSettings::ZVSettings(const ZVSettings& other) {
    *this = other;
}

ZVSettings& ZVSettings::operator=(const ZVSettings& other) {
    if (this == &other) return *this;
    ZVArchive out;
    const_cast<ZVSettings&>(other).Serialize(out);  // storing leaves the record unchanged
    ZVArchive in(out.Bytes());
    Serialize(in);
    return *this;
}

void ZVSettings::Reset() {
    polylineFill = 0xFF00;
    colour = 0;
    pen = 1;
    style = 1;
    width = 1;
    gridShown = false;
    snapActive = false;
    gridIncrements = {0.5, 0.5, 0.0, 0.0};
    snapIncrements = {0.5, 0.5, 0.0, 0.0};
    vectorLength = 1.0;
    planeSize = 1.0;
}

void ZVSettings::Serialize(ZVArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteByte(colour);
        ar.WriteByte(pen);
        ar.WriteByte(style);
        ar.WriteByte(width);
        ar.WriteDWord(polylineFill);
        ar.WriteByte(gridShown ? 1 : 0);
        for (double v : gridIncrements) ar.WriteDouble(v);
        ar.WriteByte(snapActive ? 1 : 0);
        for (double v : snapIncrements) ar.WriteDouble(v);
        ar.WriteDouble(vectorLength);
        ar.WriteDouble(planeSize);
        detail.Serialize(ar);
        return;
    }
    // Read into scratch so that a record cut short leaves this one as it was.
    ZVSettings read;
    read.colour = ar.ReadByte();
    read.pen = ar.ReadByte();
    read.style = ar.ReadByte();
    read.width = ar.ReadByte();
    read.polylineFill = ar.ReadDWord();
    read.gridShown = ar.ReadByte() != 0;
    for (double& v : read.gridIncrements) v = ar.ReadDouble();
    read.snapActive = ar.ReadByte() != 0;
    for (double& v : read.snapIncrements) v = ar.ReadDouble();
    read.vectorLength = ar.ReadDouble();
    read.planeSize = ar.ReadDouble();
    if (ar.Failed()) return;
    read.detail.Serialize(ar);
    if (ar.Failed()) return;
    polylineFill = read.polylineFill;
    colour = read.colour;
    pen = read.pen;
    style = read.style;
    width = read.width;
    gridShown = read.gridShown;
    snapActive = read.snapActive;
    gridIncrements = read.gridIncrements;
    snapIncrements = read.snapIncrements;
    vectorLength = read.vectorLength;
    planeSize = read.planeSize;
    detail = read.detail;
}
