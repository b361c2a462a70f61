/*
 * Picks the simplest of three matrix forms for the open segment; the key and name overloads merely
 * wrap that choice in a guarded open.
 */
#include "display/ZVModellingMatrix.h"

#include "core/ZVMatrix.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"

#include <array>

ZVGMatrix ToGraphicsMatrix(const ZVMatrix& m)
{
    float v[16];
    m.GetFloatValues(v);
    std::array<double, 16> t{};
    // The x shift, v[12] in the last row, lands in t[3], the last column.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t[c * 4 + r] = v[r * 4 + c];
    return ZVGMatrix::FromRowMajor(t);
}

void AddToHDB(const ZVMatrix& m)
{
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (m.IsIdentity()) {
        db.UnsetModellingMatrix();
        return;
    }
    if (m.Count() == 3) {
        const ZVCoord d = m.GetOffset();
        // Translating adds to the matrix in place, so the old one must go first.
        db.UnsetModellingMatrix();
        db.TranslateObject(d.x(), d.y(), d.z());
        return;
    }
    db.SetModellingMatrix(ToGraphicsMatrix(m));
}

void AddToHDB(const ZVMatrix& m, long key)
{
    ZVOpenSegment seg(key);
    // After a refused open, the matrix would land on the caller's segment.
    if (seg.Key() != kZVGFailed) AddToHDB(m);
}

void AddToHDB(const ZVMatrix& m, const char* name)
{
    ZVOpenSegment seg(name);
    if (seg.Key() != kZVGFailed) AddToHDB(m);
}
