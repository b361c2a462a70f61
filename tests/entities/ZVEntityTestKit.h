#pragma once
// What the entity-base tests share: a small entity with one point of geometry (until lines
// exist), a dependent that counts its updates, and a fixture with settings, headless message
// boxes, a fresh graphics tree and an open root segment.
#include "display/ZVDisplayDB.h"
#include "entities/object/ZVEntity.h"
#include "services/ZVWinApp.h"

#include "../services/ZVTempFolder.h"
#include "../services/ZVTestHost.h"

#include <gtest/gtest.h>

// One point in local coordinates; its display is a marker.
class ZVTestPoint : public ZVEntity {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVTestPoint", "TPT", &ZVEntity::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override { return std::make_unique<ZVTestPoint>(); }
    };
    static const GType Type;

    ZVTestPoint() = default;
    explicit ZVTestPoint(ZVBase* parent, ZVCoord p = ZVCoord(0, 0, 0)) : ZVEntity(parent), point_(p) {}
    ZVTestPoint(ZVBase* parent, const ZVEntityAttrib& a, ZVCoord p) : ZVEntity(parent, a), point_(p) {}

    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override { return std::make_unique<ZVTestPoint>(*this); }
    void stream(g_stream& s) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override { return "TestPoint"; }
    void Update(const ZVBase* changed) override {
        ++updates;
        lastChanged = changed;
        ZVEntity::Update(changed);
    }

    const ZVCoord& Point() const { return point_; }
    void SetPoint(const ZVCoord& p) {
        backup_geometry();
        point_ = p;
    }

    int updates = 0;  // not stored
    const ZVBase* lastChanged = nullptr;
    int draws = 0;

private:
    ZVCoord point_{0, 0, 0};
};

class ZVEntityTestFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A root segment for objects without a parent to be displayed in.
    long OpenRoot();

    ZVTempFolder dir;
    ZVTestHost host;
    ZVHeadlessMessageBoxes* boxes = &host.boxes;
    long root = 0;
};
