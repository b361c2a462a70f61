// What entities owe extension data and the dimension associativity setting: the reference
// overlays they call, the operations those forbid, and which copies are kept.
#include "tests/support/ZVPartFixture.h"
#include "entities/object/ZVCopious.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVCallbackLists.h"

#include <string>
#include <vector>

namespace {

// A test entity whose associativity and attachment a test sets.
class ZVLooseEntity : public zv_stored<ZVLooseEntity, ZVTestPoint> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVLooseEntity", "TLE", 1};
    using zv_stored::zv_stored;
    // Both answers come from plain fields, so a test can combine them freely without building the
    // geometry or references they would otherwise depend on.
    bool IsAssociative() const override { return associative; }
    bool IsAttached() const override { return attached; }
    bool associative = true;  // copied with the entity
    bool attached = true;
};

// Records each overlay call as text, in order, so a test can check which list was called, with how
// many records and with which transform type. Entities come from the fixture's own store.
class ZVEntityExtensionTest : public ZVEntityTestFixture {
protected:
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        // Clears whatever was registered before, so the watchers are added to freshly registered
        // lists and each event is logged once.
        ZVCallbackLists::DeregisterCallbacks();
        ZVCallbackLists::RegisterCallbacks();
        for (const char* list : {"rf_move", "rf_delete", "rf_change_attrib", "rf_copy_entity"}) {
            ZVXCallback f{std::string("watch ") + list, 0, {}, {}};
            // The callback keeps a pointer to this fixture, so it must not outlive the test.
            // Capturing `list` by value is enough because it points to a string literal.
            f.onOverlay = [this, list](ZVPartDoc*, const std::vector<ZVCopious*>& records, ZVRefOverlayValues& v) {
                calls.push_back(std::string(list) + " " + std::to_string(records.size()) + " " +
                                std::to_string(v.transformType));
            };
            ZVCallbackLists::Add(list, f);
        }
    }
    void TearDown() override {
        // Must happen before the fixture goes away, as the registered callbacks write to its
        // `calls`.
        ZVCallbackLists::DeregisterCallbacks();
        ZVEntityTestFixture::TearDown();
    }
    // Gives an entity one extension record, which is what makes the overlays fire, and the control
    // bits that forbid operations. A control of 0 forbids nothing.
    ZVTestPoint* WithData(std::uint32_t control) {
        ZVTestPoint* e = store.create<ZVTestPoint>(nullptr);
        e->add_copious(store.create<ZVCopious>(std::uint16_t{4}));
        e->SetRefControl(control);
        return e;
    }

    ZVStore store;
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(ZVEntityExtensionTest, ForbiddenMoveStillReportsSuccessAndTellsTheExtension) {
    ZVTestPoint* e = WithData(ZVS::RC_XForm0 << 1);  // move with transform type 1 forbidden
    ZVMatrix m;
    m.TranslateTo(1, 0, 0);
    EXPECT_EQ(e->XFormMove(m, ZVS::Scale), 0);  // refused silently: callers rely on 0
    EXPECT_TRUE(e->GetMatrix().IsIdentity());
    EXPECT_EQ(e->XFormMove(m, ZVS::Rigid), 0);
    EXPECT_EQ(e->GetMatrix().GetOffset(), ZVCoord(1, 0, 0));
    // The refused move is logged as well, so the extension is told whether or not the matrix
    // changes. The last number is the transform type: 1 for Scale, 0 for Rigid.
    EXPECT_EQ(calls, (std::vector<std::string>{"rf_move 1 1", "rf_move 1 0"}));

    // Without extension data no overlay is called.
    calls.clear();
    ZVTestPoint* plain = store.create<ZVTestPoint>(nullptr);
    EXPECT_EQ(plain->XFormMove(m, ZVS::Rigid), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ZVEntityExtensionTest, ForbiddenDeleteIsRefusedAfterTellingTheExtension) {
    ZVTestPoint* e = WithData(ZVS::RC_Delete);
    EXPECT_FALSE(e->OnDelete());
    EXPECT_EQ(calls, std::vector<std::string>{"rf_delete 1 0"});
    ZVTestPoint* allowed = WithData(0);
    EXPECT_TRUE(allowed->OnDelete());
}

TEST_F(ZVEntityExtensionTest, ForbiddenAttributeChangeKeepsTheValue) {
    ZVTestPoint* e = WithData(ZVS::RC_Attrib);
    // As with moves, a refused change still returns 0; only reading the value back shows that
    // nothing happened.
    EXPECT_EQ(e->SetColor(20), 0);
    EXPECT_EQ(e->GetColor(), 0);
    ZVEntityAttrib a;
    a.basic.pen = 4;
    e->SetAttrib(a);
    EXPECT_EQ(e->GetPen(), 1);
    // One call for SetColor and one for SetAttrib: setting a whole attribute block notifies once.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ZVEntityExtensionTest, DimensionAssociativityDecidesWhichCopiesAreKept) {
    struct Case {
        int mode;
        bool associative, attached, kept;
    };
    // In mode 0 a copy is kept only when it is both associative and attached. Mode 1 also keeps
    // one that is not associative, yet still drops an associative one that is unattached. Mode 2
    // keeps a copy that is neither.
    const Case cases[] = {
        {0, false, true, false}, {0, true, false, false}, {0, true, true, true},
        {1, false, true, true},  {1, true, false, false}, {2, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.associative ? " associative" : "") +
                     (c.attached ? " attached" : ""));
        ZVWinApp::s_nDimAssociativity = c.mode;
        ZVLooseEntity* e = store.create<ZVLooseEntity>(nullptr);
        e->associative = c.associative;
        e->attached = c.attached;
        ZVEntity* copy = nullptr;
        // A dropped copy is reported as 29 and leaves the pointer null, so callers must check
        // before using it.
        EXPECT_EQ(e->XFormCopyEntity(ZVMatrix(), ZVS::Rigid, copy, nullptr, nullptr), c.kept ? 0 : 29);
        EXPECT_EQ(copy != nullptr, c.kept);
    }
}
