#pragma once
// Three parts for the in-context tests: `a` is shown, it shows `b` through `refAB`, and `b` shows
// `c` through `refBC`. The two placements do not commute (a quarter turn with a shift; a scaled
// copy about a base point, shifted), so an order mistake in a chain gives a different answer.
#include "ZVEntityTestKit.h"
#include "core/ZVMatrix.h"
#include "entities/document/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartRef.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>

class ZVInContextFixture : public ZVEntityTestFixture {
protected:
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        levelA = Level(a);
        levelB = Level(b);
        levelC = Level(c);
        MakeRefs();
    }

    // New references for the chain a -> b -> c (the old ones stay where they are).
    void MakeRefs() {
        ZVMatrix ab;
        ab.Rotate(std::acos(-1.0) / 2, ZVCoord(0, 0, 1));
        ab.Translate(10, 0, 0);
        refAB = a.GetGDoc(false).create<ZVPartRef>(nullptr, ab);
        levelA->add_entity(refAB);
        refAB->SetReferencedPart(&b);
        ZVMatrix bc;
        bc.Translate(0, 5, 0);
        refBC = b.GetGDoc(false).create<ZVPartRef>(nullptr, bc);
        refBC->SetPlacement(ZVCoord(1, 1, 1), 2.0);
        levelB->add_entity(refBC);
        refBC->SetReferencedPart(&c);
    }

    static ZVLevel* Level(ZVPartDoc& doc) {
        ZVLevel* l = doc.GetGDoc(false).create<ZVLevel>(nullptr, "L", 1, true, true, true);
        doc.GetDatabase()->AddLevel(l);
        return l;
    }
    static ZVPartDoc::PartRefChain Chain(std::initializer_list<ZVPartRef*> refs) {
        ZVPartDoc::PartRefChain chain;
        for (ZVPartRef* r : refs) chain.emplace_back(r, 2);
        return chain;
    }
    static ZVCoord Origin(const ZVMatrix& m) {
        ZVCoord p(0, 0, 0);
        m.Multiply(p);
        return p;
    }
    static void ExpectNear(const ZVCoord& got, const ZVCoord& want, const char* what = "") {
        EXPECT_NEAR((got - want).Magnitude(), 0.0, kTol) << what << ": got " << got.x() << " " << got.y() << " "
                                                        << got.z() << ", want " << want.x() << " " << want.y() << " "
                                                        << want.z();
    }
    static constexpr double kTol = 1e-9;

    ZVPartDoc a, b, c;
    ZVLevel* levelA = nullptr;
    ZVLevel* levelB = nullptr;
    ZVLevel* levelC = nullptr;
    ZVPartRef* refAB = nullptr;
    ZVPartRef* refBC = nullptr;
};
