#pragma once
// The scratch document of the model tests and what they build in it: a small stand-in entity, a
// fixture with headless services and a fresh graphics tree, a part with one level to put entities
// on, a part for the database tests, one whose setting changes are recorded, and the world points
// and distances of a curve.
#include "display/ZVDisplayDB.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Registers the stored types of this fixture (zv_test's TYPES of every program that links it).
void RegisterEntityTestTypes();

// One point in local coordinates; its display is a marker.
class ZVTestPoint : public zv_stored<ZVTestPoint, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVTestPoint", "TPT", 1};

    ZVTestPoint() = default;
    explicit ZVTestPoint(ZVBase* parent, ZVCoord p = ZVCoord(0, 0, 0)) : zv_stored(parent), point_(p) {}
    ZVTestPoint(ZVBase* parent, const ZVEntityAttrib& a, ZVCoord p) : zv_stored(parent, a), point_(p) {}

    void stream(g_stream& s) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override { return "TestPoint"; }
    void OnUpdate() override {
        ++onUpdates;
        ZVEntity::OnUpdate();
    }
    void Update(const ZVBase* changed) override {
        ++updates;
        lastChanged = changed;
        ZVEntity::Update(changed);
    }
    void OnLocationSuppressed(ZVBase* location) override {
        ++suppressions;
        lastChanged = location;
    }

    const ZVCoord& Point() const { return point_; }
    void SetPoint(const ZVCoord& p) {
        backup_geometry();
        point_ = p;
    }

    int updates = 0;  // not stored
    int onUpdates = 0;  // OnUpdate calls
    int suppressions = 0;
    const ZVBase* lastChanged = nullptr;
    int draws = 0;

private:
    ZVCoord point_{0, 0, 0};
};

// A level shown, selectable and active, added at the top of the part's level tree.
ZVLevel* AddLevel(ZVPartDoc& doc, int number = 1, const char* name = "L");
// A drawing sheet of the part (ANSI A, scale 1), added to its database.
ZVLayout* AddLayout(ZVPartDoc& doc, const char* name = "Sheet");

// Headless services with the warning on delete on and dimension associativity off, and a fresh
// graphics tree whose open segments are closed when the test ends.
class ZVEntityTestFixture : public ZVHeadlessFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A root segment for objects without a parent to be displayed in.
    long OpenRoot();

    long root = 0;
};

// A part with one level ("Geometry", number 1) to put entities on.
class ZVPartTestFixture : public ZVEntityTestFixture {
protected:
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        level = AddLevel(doc, 1, "Geometry");
    }
    ZVStore& store() { return doc.GetGDoc(); }
    template <typename T>
    T* Add(T* e) {
        level->add_entity(e);
        return e;
    }
    ZVLine* Line(ZVCoord a, ZVCoord b) {
        return Add(store().create<ZVLine>(nullptr, ZVEntityAttrib(), a, b));
    }
    // An entity pointer as the entities that follow another hold it.
    static zv_ptr<ZVEntity> E(ZVEntity* e) { return zv_ptr<ZVEntity>(e, 6); }

    ZVPartDoc doc;
    ZVLevel* level = nullptr;
};

// A part for the database tests: levels at the top or under others, and entities on them.
class EntityDb : public ZVHeadlessFixture {
protected:
    ZVPartDoc& doc() { return *doc_; }
    ZVDatabase* db() { return doc_->GetDatabase(); }
    ZVStore& store() { return doc_->GetGDoc(); }
    ZVLevel* TopLevel(int number, const char* name = "L") { return AddLevel(*doc_, number, name); }
    ZVLevel* ChildLevel(ZVLevel* parent, int number, const char* name = "C");
    // An entity on the level; id 0 lets the database choose.
    ZVEntity* Entity(ZVLevel* level, std::uint32_t id = 0);
    static std::vector<int> Numbers(const std::vector<ZVLevel*>& levels);

    std::unique_ptr<ZVPartDoc> doc_ = std::make_unique<ZVPartDoc>();
};

// A part whose system-value and active-setting changes are recorded into a scratch file.
class SysVals : public ZVHeadlessFixture {
protected:
    ZVPartDoc& doc() { return *doc_; }
    void StartRecording();
    // What was recorded since StartRecording, without the recorder's own comment lines.
    std::string Recorded();

    std::unique_ptr<ZVPartDoc> doc_ = std::make_unique<ZVPartDoc>();
};

// The curve's world point at parameter t.
ZVCoord World(const ZVEntity& e, double t);
// Distance from p to the nearest point of the curve (no extension).
double DistanceTo(const ZVEntity& e, const ZVCoord& p);

// The block an entity with an identity matrix exports before its statement, at three decimals.
inline const std::string kIdentityMatrixBlock =
    "CLEAR adValues\nDOUBLE adValues[0]\nARRAY adValues[12] = {1.000, 0.000, 0.000, \\\n"
    "                      0.000, 1.000, 0.000, \\\n"
    "                      0.000, 0.000, 1.000, \\\n"
    "                      0.000, 0.000, 0.000}\nMATRIXA 9, adValues\n\n";
