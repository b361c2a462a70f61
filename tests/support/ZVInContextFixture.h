#pragma once
// Three parts for the in-context tests: `a` is shown, it shows `b` through `refAB`, and `b` shows
// `c` through `refBC`. The two placements do not commute (a quarter turn with a shift; an inch part
// inside a millimetre part, exploded by an offset and shifted), so an order mistake in a chain
// gives a different answer.
#include "core/ZVMatrix.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/structure/ZVLevel.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVPartLibrary.h"

#include <cmath>
#include <initializer_list>

class ZVInContextFixture : public ZVEntityTestFixture {
protected:
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        levelA = AddLevel(a);
        levelB = AddLevel(b);
        levelC = AddLevel(c);
        MakeRefs();
    }

    // New references for the chain a -> b -> c (the old ones stay where they are).
    void MakeRefs() {
        ZVMatrix ab;
        ab.Rotate(std::acos(-1.0) / 2, ZVCoord(0, 0, 1));
        ab.Translate(10, 0, 0);
        refAB = a.GetGDoc(false).create<ZVPartRef>(nullptr, ab);
        levelA->add_entity(refAB);
        library.Put("/lib/b.zvd", b);
        library.Put("/lib/c.zvd", c);
        EXPECT_TRUE(ZVPartLibrary::Show(*refAB, "/lib/b.zvd"));
        ZVMatrix bc;
        bc.Translate(0, 5, 0);
        refBC = b.GetGDoc(false).create<ZVPartRef>(nullptr, bc);
        levelB->add_entity(refBC);
        (void)a.GetDatabase()->SetUnits(1);  // millimetres
        (void)b.GetDatabase()->SetUnits(1);
        (void)c.GetDatabase()->SetUnits(0);  // inches
        EXPECT_TRUE(ZVPartLibrary::Show(*refBC, "/lib/c.zvd"));
        refBC->SetExplodedPos(ZVCoord(-1, 4, -1));  // (-1, -1, -1) along its own axes
        refBC->Explode(true);
    }

    static ZVPartDoc::PartRefChain Chain(std::initializer_list<ZVPartRef*> refs) {
        ZVPartDoc::PartRefChain chain;
        for (ZVPartRef* r : refs) chain.emplace_back(r, 2);
        return chain;
    }

    ZVPartLibrary library;
    ZVPartDoc a, b, c;
    ZVLevel* levelA = nullptr;
    ZVLevel* levelB = nullptr;
    ZVLevel* levelC = nullptr;
    ZVPartRef* refAB = nullptr;
    ZVPartRef* refBC = nullptr;
};
