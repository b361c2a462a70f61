/*
 * Builds levels and entities in the store of one part and attaches them to its database or to a
 * parent level. The helpers return plain pointers and delete nothing themselves.
 */
#pragma once
// A part under a test host with headless message boxes, for the database tests.
#include "entities/document/ZVDatabase.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include "../services/ZVTestHost.h"

#include <gtest/gtest.h>

#include <memory>

class EntityDb : public ::testing::Test {
protected:
    EntityDb() { doc_ = std::make_unique<ZVPartDoc>(); }
    // The part goes first, while the host still exists; left to member destruction it would
    // outlive the ZVWinApp reset.
    ~EntityDb() override {
        doc_.reset();
        ZVWinApp::Reset();
    }
    ZVPartDoc& doc() { return *doc_; }
    ZVDatabase* db() { return doc_->GetDatabase(); }
    ZVStore& store() { return doc_->GetGDoc(); }
    ZVLevel* TopLevel(int number, const char* name = "L") {
        auto* l = store().create<ZVLevel>(nullptr, name, number, true, true, true);
        db()->AddLevel(l);
        return l;
    }
    // Attached through the parent alone; the database is not called here.
    ZVLevel* ChildLevel(ZVLevel* parent, int number, const char* name = "C") {
        auto* l = store().create<ZVLevel>(nullptr, name, number, true, true, true);
        parent->AddLevel(l);
        return l;
    }
    // An entity on the level; id 0 lets the database choose.
    ZVEntity* Entity(ZVLevel* level, std::uint32_t id = 0) {
        auto* e = store().create<ZVEntity>();
        // The id is set before the level takes the entity, so add_entity already sees the
        // requested number.
        if (id) e->SetID(id);
        level->add_entity(e);
        return e;
    }
    std::vector<int> Numbers(const std::vector<ZVLevel*>& levels) {
        std::vector<int> out;
        for (const ZVLevel* l : levels) out.push_back(l->GetLevelNumber());
        return out;
    }

    ZVTestHost host_;
    ZVHeadlessMessageBoxes* boxes_ = &host_.boxes;
    std::unique_ptr<ZVPartDoc> doc_;
};
