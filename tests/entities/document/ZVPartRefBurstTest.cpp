// Bursting a part reference into the part that holds it: only what references show, placed and
// coloured as the reference shows it, and the referenced part left as it was.
#include "tests/support/ZVPartFixture.h"

#include "entities/document/ZVPartRef.h"
#include "platform/objstore/ZVStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class ZVPartRefBurstTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        // The referenced part, in inches: a shown level with a child level, a level the
        // references do not show (with a child level of its own), and a reference of its own.
        (void)inches.GetDatabase()->SetUnits(0);
        (void)doc.GetDatabase()->SetUnits(1);
        shownLevel = AddLevel(inches, 1, "Shown");
        shownLine = AddTo(shownLevel, ZVCoord(1, 2, 0));
        ZVLevel* child = inches.GetGDoc().create<ZVLevel>(nullptr, "Child", 5, true, true, true);
        (void)shownLevel->AddLevel(child);
        AddTo(child, ZVCoord(0, 3, 0));
        nested = inches.GetGDoc().create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "sub/b.zvd#Q", "inner");
        shownLevel->add_entity(nested);
        nested->AllowRelativePaths(true);
        ZVLevel* notShown = AddLevel(inches, 2, "NotShown");
        notShown->SetRefDisplayed(false);
        AddTo(notShown, ZVCoord(7, 7, 7));
        // Its child shows through references by its own flag, but not below a level that does not.
        ZVLevel* below = inches.GetGDoc().create<ZVLevel>(nullptr, "Below", 6, true, true, true);
        (void)notShown->AddLevel(below);
        AddTo(below, ZVCoord(8, 8, 8));
        inches.NoteState();

        ZVMatrix m;
        m.Translate(10, 0, 0);
        ref = Add(store().create<ZVPartRef>(nullptr, ZVEntityAttrib(), m, "a.zvd#P", "R"));
        ref->SetReferencedPart(&inches);
        doc.NoteState();
    }
    void TearDown() override {
        if (!ref->is_ghost()) ref->SetReferencedPart(nullptr);
        ZVPartTestFixture::TearDown();
    }
    ZVLine* AddTo(ZVLevel* l, const ZVCoord& end) {
        ZVEntityAttrib a;
        a.basic.colour = 3;
        a.basic.pen = 2;
        a.basic.style = 1;
        a.basic.width = 1;
        auto* line = inches.GetGDoc().create<ZVLine>(nullptr, a, ZVCoord(0, 0, 0), end);
        l->add_entity(line);
        return line;
    }
    // The lines of this part below the reference's level (the level's own line excluded).
    std::vector<ZVLine*> BurstLines() const {
        std::vector<ZVLine*> out;
        for (ZVLevel* l : level->GetChildLevels())
            for (ZVEntity* e : l->entities())
                if (auto* line = dynamic_cast<ZVLine*>(e)) out.push_back(line);
        return out;
    }
    // What the referenced part holds, as text: every level with its flags and every entity with
    // its ends and attributes.
    std::string Contents(ZVPartDoc& part) const {
        std::string text;
        for (ZVLevel* top : part.GetDatabase()->level_list().elements()) {
            std::vector<ZVLevel*> all{top};
            for (ZVLevel* l : top->GetChildLevels()) all.push_back(l);
            for (ZVLevel* l : all) {
                text += l->GetDescriptor() + " " + std::to_string(l->IsRefDisplayedFlagSet()) + ":";
                for (ZVEntity* e : l->entities()) {
                    text += " " + std::to_string(e->GetID()) + "/" + std::to_string(e->GetColor());
                    if (auto* line = dynamic_cast<ZVLine*>(e))
                        text += "(" + std::to_string(line->GetEnd().x()) + "," + std::to_string(line->GetEnd().y()) + ")";
                    if (auto* r = dynamic_cast<ZVPartRef*>(e))
                        text += r->GetReferencedPart() + (r->AllowsRelativePaths() ? " relative" : "");
                }
                text += "\n";
            }
        }
        return text;
    }

    ZVPartDoc inches;
    ZVLevel* shownLevel = nullptr;
    ZVLine* shownLine = nullptr;
    ZVPartRef* nested = nullptr;
    ZVPartRef* ref = nullptr;
};

TEST_F(ZVPartRefBurstTest, OnlyWhatReferencesShowIsCopiedAndTheReferenceGoes) {
    const std::string before = Contents(inches);
    ASSERT_EQ(ref->Burst(), 0);
    EXPECT_TRUE(ref->is_ghost()) << "Burst deletes the reference";
    const std::vector<ZVLine*> lines = BurstLines();
    ASSERT_EQ(lines.size(), 2u) << "the shown level and its child; nothing of the level references do not show";
    std::vector<ZVPartRef*> refs;
    for (ZVLevel* l : level->GetChildLevels())
        for (ZVEntity* e : l->entities())
            if (auto* r = dynamic_cast<ZVPartRef*>(e)) refs.push_back(r);
    ASSERT_EQ(refs.size(), 1u) << "the part's own reference comes along";
    EXPECT_FALSE(refs[0]->AllowsRelativePaths()) << "the copy holds its path as an absolute one";
    EXPECT_EQ(Contents(inches), before) << "the referenced part, relative flags included, is unchanged";
    EXPECT_TRUE(nested->AllowsRelativePaths());

    // One undo step takes the burst back.
    doc.NoteState();
    store().undo();
    EXPECT_FALSE(ref->is_ghost());
    EXPECT_TRUE(BurstLines().empty());
}

TEST_F(ZVPartRefBurstTest, CopiesArePlacedScaledAndTakeOnlyTheOverriddenAttributes) {
    struct Case {
        const char* what;
        bool colourOnly;
        bool exploded;
        ZVCoord end;  // of the shown level's line, in millimetres
    };
    const Case cases[] = {
        {"an inch part in millimetres, colour overridden", true, false, ZVCoord(10 + 25.4, 50.8, 0)},
        {"exploded by (1, 1, 0) along its axes, nothing overridden", false, true, ZVCoord(11 + 25.4, 51.8, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.colourOnly) (void)ref->SetColor(5);
        if (c.exploded) {
            ref->SetExplodedPos(ZVCoord(11, 1, 0));
            ref->Explode(true);
        }
        ZVAtomSet<ZVEntity> pieces(2);
        ASSERT_EQ(ref->BurstTo(pieces), 0);
        EXPECT_FALSE(ref->is_ghost()) << "BurstTo keeps the reference";
        EXPECT_EQ(pieces.size(), 3u) << "two lines and the part's own reference";
        const std::vector<ZVLine*> lines = BurstLines();
        ASSERT_EQ(lines.size(), 2u);
        // The shown level's line, moved and scaled: it passes through both of its placed ends.
        const ZVCoord start = c.end - ZVCoord(25.4, 50.8, 0);
        int found = 0;
        for (const ZVLine* l : lines) found += DistanceTo(*l, c.end) < 1e-9 && DistanceTo(*l, start) < 1e-9;
        EXPECT_EQ(found, 1);
        const ZVCoord childEnd = start + ZVCoord(0, 76.2, 0);
        found = 0;
        for (const ZVLine* l : lines) found += DistanceTo(*l, childEnd) < 1e-9 && DistanceTo(*l, start) < 1e-9;
        EXPECT_EQ(found, 1) << "the child level's line too";
        for (const ZVLine* l : lines) {
            EXPECT_EQ(l->GetColor(), c.colourOnly ? 5 : 3);
            EXPECT_EQ(l->GetPen(), 2) << "pen, style and width stay the copies' own";
            EXPECT_EQ(l->GetStyle(), 1);
            EXPECT_EQ(l->GetWidth(), 1);
        }
        EXPECT_EQ(shownLine->GetColor(), 3);
        EXPECT_EQ(shownLine->GetEnd(), ZVCoord(1, 2, 0));
        // The next case starts from the reference alone.
        for (ZVLevel* l : level->GetChildLevels()) g_forget(l);
        (void)ref->SetColor(255);
        ref->Explode(false);
        doc.NoteState();
    }
}

TEST_F(ZVPartRefBurstTest, AReferenceWithoutItsPartOrLevelStays) {
    ref->SetReferencedPart(nullptr);
    EXPECT_EQ(ref->Burst(), 2) << "its part is not loaded (and no loader finds it)";
    EXPECT_FALSE(ref->is_ghost());
    EXPECT_TRUE(level->GetChildLevels().empty());

    ZVPartRef* loose = store().create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "a.zvd#P", "loose");
    EXPECT_EQ(loose->Burst(), 1) << "on no level";
}

}  // namespace
