// Labels and surface-texture symbols exported as a macro and replayed into a new part with the same
// settings come back the same: the same model lines, texts, leaders and symbol values, quotes and
// line breaks in texts and fonts included.
#include "app/commands/ZVSelectionExport.h"
#include "app/documents/ZVPartDump.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "platform/objstore/ZVStore.h"

#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds two parts: one built directly through the store's objects, the other filled only by
// running the exported macro. Neither part may borrow from the other, or the comparison would
// prove nothing.
class LabelRoundTripTest : public ZVHeadlessFixture {
protected:
    // Macro variables live in static storage outside both parts, so a handle left by an earlier
    // test would still be visible here; hence the clearing before and after.
    void SetUp() override { ZVMLVars::ClearAllVariables(nullptr); }
    void TearDown() override { ZVMLVars::ClearAllVariables(nullptr); }

    void Build() {
        ZVStore& store = original_.GetGDoc();
        ZVLevel* level = store.create<ZVLevel>(nullptr, "Labels", 4, true, true, true);
        original_.GetDatabase()->AddLevel(level);
        // Read in fours, x points along (0, 1, 0) and y along (-1, 0, 0), a quarter turn about z,
        // with the position in the last four. An export that dropped either the turn or the shift
        // would show.
        const double v[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 12.5, -3.25, 0.5, 1};
        ZVMatrix turned;
        turned = v;

        ZVNoteAttrib a;
        // The fields below are set after this call so that it cannot overwrite them.
        original_.HandleNoteAttrib(a, nullptr, true);
        a.entity.basic.colour = 12;
        // The font holds quotes and a backslash, which the macro's string syntax has to escape.
        a.font = "Mono \"B\"\\x";
        a.height = 2.5;
        a.leaderSide = 1;
        a.arrowStyle = 6;
        g_array<ZVLeader> leaders;
        for (const ZVCoord tip : {ZVCoord(-20, 4, 0), ZVCoord(-18, -6, 0)}) {
            ZVLeader leader(g_array<ZVCoord>{tip, tip + ZVCoord(1, 0, 0)}, ZVArrowhead());
            leader.AlignArrow();
            leaders.push_back(leader);
        }
        // A line break ends a macro statement, so this two-line text replays only if the break is
        // written in escaped form.
        level->add_entity(store.create<ZVLabel>(nullptr, a, turned, zv_string("Bore \"10\"\\x\nDepth 20"),
                                                nullptr, ZVWitness(), leaders, std::vector<ZVLocation*>(),
                                                nullptr));
        level->add_entity(store.create<ZVLabel>(nullptr, a, ZVMatrix(), zv_string("bare"), nullptr, nullptr));

        ZVSurfaceTexture::Texts texts{"3.2 \"Ra\"", "1.6", "0.8", "", "0.05", "5\n", "2"};
        // The numbers 3, 2, 1 and 0.25 all differ, so arguments exchanged on the way through the
        // macro cannot cancel out.
        auto* s = store.create<ZVSurfaceTexture>(a, turned, 3, 2, 1, 0.25, texts, nullptr, nullptr, nullptr);
        level->add_entity(s);
        for (const ZVCoord tip : {ZVCoord(10, -8, 0), ZVCoord(14, -9, 0)}) {
            ZVLeader leader(g_array<ZVCoord>{tip, tip}, ZVArrowhead());
            s->AddLeader(leader, nullptr);
        }
        original_.NoteState();
    }

    // Passing null gives the first entity, and each entity found is the key to the next. The
    // pointers stay owned by the part, and their order pairs the two parts' entities by index.
    static std::vector<ZVEntity*> Entities(const ZVPartDoc& part) {
        std::vector<ZVEntity*> all;
        const ZVDatabase* db = part.GetDatabase();
        for (ZVEntity* e = db->GetNextEntity(nullptr); e; e = db->GetNextEntity(e)) all.push_back(e);
        return all;
    }
    // A failed ASSERT leaves only this helper, not the calling test. The counts are checked first
    // so that the indexing below stays in range.
    static void ExpectSameLeaders(const ZVLabel& a, const ZVLabel& b) {
        ASSERT_EQ(a.GetNumLeaders(), b.GetNumLeaders());
        for (unsigned long i = 0; i < a.GetNumLeaders(); ++i) {
            const g_array<ZVCoord>& pa = a.GetLeader(i).GetPoints();
            const g_array<ZVCoord>& pb = b.GetLeader(i).GetPoints();
            ASSERT_EQ(pa.size(), pb.size());
            // The bound is on distance, not on each coordinate: 8e-10 off in both x and y is about
            // 1.13e-9 and fails.
            for (std::size_t k = 0; k < pa.size(); ++k)
                EXPECT_NEAR((pa[k] - pb[k]).Magnitude(), 0.0, 1e-9) << "leader " << i << " point " << k;
        }
        EXPECT_NEAR((a.GetWitness().GetPoint(1) - b.GetWitness().GetPoint(1)).Magnitude(), 0.0, 1e-9);
    }

    ZVPartDoc original_;
    ZVPartDoc replayed_;
};

TEST_F(LabelRoundTripTest, ExportedLabelsAndSurfaceTexturesReplayToTheSameModel) {
    Build();
    const std::string path = dir / "labels.zml";
    ASSERT_TRUE(ZVSelectionExport::Write(Entities(original_), path).ok());
    ZVMLInterpreter interpreter(replayed_);
    const ZVStatus run = interpreter.RunFile(path);
    ASSERT_TRUE(run.ok()) << run.error().message;

    // This is an EXPECT, so after a mismatch the checks below still run and name the entity and
    // value that differ.
    EXPECT_EQ(ZVPartDump::Model(original_), ZVPartDump::Model(replayed_));
    const std::vector<ZVEntity*> before = Entities(original_), after = Entities(replayed_);
    // The fixed count keeps two empty parts from passing as equal.
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE("entity " + std::to_string(i));
        // Surface textures pass this cast too, so the label checks cover all three entities.
        const auto* a = dynamic_cast<const ZVLabel*>(before[i]);
        const auto* b = dynamic_cast<const ZVLabel*>(after[i]);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // The cast alone would accept a plain label in place of a surface texture; comparing the
        // type objects' addresses tells them apart.
        EXPECT_EQ(&a->type(), &b->type());
        EXPECT_EQ(static_cast<std::string>(a->GetText()), static_cast<std::string>(b->GetText()));
        EXPECT_STREQ(a->GetFont(), b->GetFont());
        EXPECT_EQ(a->GetHeight(), b->GetHeight());
        EXPECT_EQ(a->GetLeaderSide(), b->GetLeaderSide());
        EXPECT_EQ(a->GetArrowStyle(), b->GetArrowStyle());
        EXPECT_EQ(a->GetArrowHeight(), b->GetArrowHeight());
        EXPECT_EQ(a->GetNetColor(), b->GetNetColor());
        ExpectSameLeaders(*a, *b);
        if (const auto* sa = dynamic_cast<const ZVSurfaceTexture*>(a)) {
            const auto* sb = dynamic_cast<const ZVSurfaceTexture*>(b);
            ASSERT_NE(sb, nullptr);
            EXPECT_EQ(sa->GetType(), sb->GetType());
            EXPECT_EQ(sa->GetSymbolType(), sb->GetSymbolType());
            EXPECT_EQ(sa->GetLayDirection(), sb->GetLayDirection());
            EXPECT_EQ(sa->GetLeaderType(), sb->GetLeaderType());
            // Exact comparison suits 0.25, which binary and decimal text both hold without
            // rounding.
            EXPECT_EQ(sa->GetSymbolAngle(), sb->GetSymbolAngle());
            EXPECT_EQ(sa->GetTexts().maxRoughness, sb->GetTexts().maxRoughness);
            EXPECT_EQ(sa->GetTexts().waveSpacing, sb->GetTexts().waveSpacing);
            EXPECT_EQ(sa->GetTexts().materialRemoved, sb->GetTexts().materialRemoved);
        }
    }
}

}  // namespace
