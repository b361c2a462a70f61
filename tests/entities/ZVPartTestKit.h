#pragma once
// A part with one level for the tests of entities that follow other entities: lines made on the
// level, entity pointers as their followers hold them, and the frame of a matrix.
#include "ZVEntityTestKit.h"
#include "entities/document/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVPartDoc.h"

class ZVPartTestFixture : public ZVEntityTestFixture {
protected:
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        level = store().create<ZVLevel>(nullptr, "Geometry", 1, true, true, true);
        doc.GetDatabase()->AddLevel(level);
    }
    ZVStore& store() { return doc.GetGDoc(); }
    template <typename T>
    T* Add(T* e) {
        level->add_entity(e);
        return e;
    }
    ZVLine* Line(ZVCoord a, ZVCoord b) { return Add(store().create<ZVLine>(nullptr, ZVEntityAttrib(), a, b)); }
    static zv_ptr<ZVEntity> E(ZVEntity* e) { return zv_ptr<ZVEntity>(e, 6); }

    // The origin of a frame, and its Z axis made unit.
    static ZVCoord Origin(const ZVMatrix& m) {
        ZVCoord p(0, 0, 0);
        m.Multiply(p);
        return p;
    }
    static ZVCoord Axis(const ZVMatrix& m) {
        ZVCoord v(0, 0, 1);
        m.VectorMultiply(v);
        v.Normalize();
        return v;
    }
    static void ExpectNear(const ZVCoord& a, const ZVCoord& b, const char* what) {
        EXPECT_NEAR((a - b).Magnitude(), 0.0, 1e-9) << what << ": " << a.x() << " " << a.y() << " " << a.z()
                                                    << " vs " << b.x() << " " << b.y() << " " << b.z();
    }

    ZVPartDoc doc;
    ZVLevel* level = nullptr;
};
