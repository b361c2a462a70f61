// The clipboard example: examples/clipboard.script copies the bracket of examples/bracket.zml
// with a base point, pastes it twice and undoes the second copy while the recorder runs; the
// recording, run by itself into a new part, builds the copy that stayed, without the clipboard
// file, on the same level number with the same attributes and geometry within 1e-9. The dimension
// gallery's drag script moves a note and a dimension's text on the gallery's part; its recording,
// played on that part with the same clicks, gives the same part.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartDump.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/text/ZVNote.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVAppFixture.h"
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

constexpr double kTol = 1e-9;

class ZolvenMacroClipboardExample : public ZVAppFixture {
protected:
    // The entities of the part, those on level `number` only when it is not 0.
    std::vector<ZVEntity*> Entities(ZVPartDoc& part, int number = 0) {
        std::vector<ZVEntity*> out;
        for (ZVDatabaseIterator it(part.GetDatabase()); it.valid(); ++it)
            if (ZVEntity* e = it.second();
                e && (number == 0 || (e->GetLevel() && e->GetLevel()->GetLevelNumber() == number)))
                out.push_back(e);
        return out;
    }
};

TEST_F(ZolvenMacroClipboardExample, TheRecordingPlacesTheCopyThatStayedWithoutTheClipboard) {
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    std::filesystem::create_directory(dir / "run");
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    const ZVProgramOutcome drawn =
        RunProgram(ZV_ZOLVEN_MACRO,
                   "script " ZV_EXAMPLES "/clipboard.script --macro " ZV_EXAMPLES "/bracket.zml --record " +
                       (dir / "clip.zml") + " --picture " + (dir / "a.png") + " --save " + (dir / "a.zvd") +
                       // each paste onto a level of its own (the default pastes onto the active one)
                       " --setting CCP/LevelParent=0");
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    // The replay finds no clipboard file of its own.
    std::filesystem::create_directory(dir / "run2");
    ::setenv("XDG_RUNTIME_DIR", (dir / "run2").c_str(), 1);
    const ZVProgramOutcome replayed =
        RunProgram(ZV_ZOLVEN_MACRO, "run " + (dir / "clip.zml") +
                                        " --answers " ZV_EXAMPLES "/clipboard.answers --save " +
                                        (dir / "b.zvd") + " --picture " + (dir / "b.png"));
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "run2/zolven/ccp_temp.zvd"));

    auto a = ZVDesignFileDoc::OnOpenDocument(dir / "a.zvd", false);
    auto b = ZVDesignFileDoc::OnOpenDocument(dir / "b.zvd", false);
    ASSERT_TRUE(a.ok() && b.ok());
    ZVPartDoc* pa = (*a)->OpenDefaultPart();
    ZVPartDoc* pb = (*b)->OpenDefaultPart();
    ASSERT_TRUE(pa && pb);
    // The bracket (ten lines, three arcs, three circles) and the one copy left after the undo.
    ASSERT_EQ(Entities(*pa).size(), 32u);
    // The replay builds the same part: the bracket as the macro drew it, and the copy.
    EXPECT_EQ(Entities(*pb).size(), Entities(*pa).size());
    EXPECT_EQ(Entities(*pb, 1).size(), Entities(*pa, 1).size());
    const std::vector<ZVEntity*> bracket = Entities(*pa, 1), pasted = Entities(*pa, 3), got = Entities(*pb, 3);
    ASSERT_EQ(pasted.size(), 16u);
    ASSERT_EQ(got.size(), pasted.size());
    // The copy lies 100 above the bracket: the base point was the bracket's origin.
    ASSERT_FALSE(bracket.empty());
    ZVCoord p, q;
    ASSERT_EQ(bracket[0]->Evaluate(false, false, 1, 0.0, nullptr, &p), 0);
    bool above = false;
    for (ZVEntity* e : pasted)
        if (typeid(*e) == typeid(*bracket[0]) && e->Evaluate(false, false, 1, 0.0, nullptr, &q) == 0)
            above = above || (q - (p + ZVCoord(0, 100, 0))).Magnitude() < kTol;
    EXPECT_TRUE(above);

    for (std::size_t i = 0; i < pasted.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entity " << i);
        const ZVEntity& x = *pasted[i];
        const ZVEntity& y = *got[i];
        ASSERT_EQ(typeid(x), typeid(y));
        ASSERT_TRUE(y.GetLevel());
        EXPECT_EQ(y.GetLevel()->GetLevelNumber(), 3);
        EXPECT_EQ(x.GetNetColor(), y.GetNetColor());
        EXPECT_EQ(x.GetNetStyle(), y.GetNetStyle());
        EXPECT_EQ(x.GetNetWidth(), y.GetNetWidth());
        ASSERT_EQ(x.SegmentCount(), y.SegmentCount());
        for (int seg = 1; seg <= std::max(1, x.SegmentCount()); ++seg)
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                ASSERT_EQ(x.Evaluate(false, false, seg, t, nullptr, &p),
                          y.Evaluate(false, false, seg, t, nullptr, &q));
                EXPECT_LT((p - q).Magnitude(), kTol);
            }
    }
}

TEST_F(ZolvenMacroClipboardExample, TheGalleryDragsReplayOnTheGalleryToTheSamePart) {
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    std::filesystem::create_directory(dir / "run");
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    const std::string mode2 = " --setting Dimension/DimAssociativity=2";
    ZVProgramOutcome out = RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/dimension-gallery.zml --save " +
                                                           (dir / "gallery.zvd") + " --picture " +
                                                           (dir / "gallery.png") + mode2);
    ASSERT_EQ(out.status, 0) << out.output;
    out = RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/dimension-gallery.script --open " +
                                          (dir / "gallery.zvd") + " --record " + (dir / "moved.zml") +
                                          " --save " + (dir / "moved.zvd") + " --picture " +
                                          (dir / "moved.png") + mode2);
    ASSERT_EQ(out.status, 0) << out.output;
    const std::string recording = ZVScratchFolder::ReadFile(dir / "moved.zml");
    EXPECT_NE(recording.find("SETENTLOC 24, 0,"), std::string::npos) << "the note\n" << recording;
    EXPECT_NE(recording.find("SETENTLOC 8, 0,"), std::string::npos) << "the width's text\n" << recording;
    // The recording's positions are asked again: the same clicks answer them.
    ZVScratchFolder::WriteFile(dir / "replay.script",
                               "command 43643\nclick active 30 -30 0\nclick active 30 -13 0\n");
    out = RunProgram(ZV_ZOLVEN_MACRO,
                     "script " + (dir / "replay.script") + " --macro " + (dir / "moved.zml") + " --open " +
                         (dir / "gallery.zvd") + " --record " + (dir / "again.zml") + " --save " +
                         (dir / "replayed.zvd") + " --picture " + (dir / "replayed.png") + mode2);
    ASSERT_EQ(out.status, 0) << out.output;

    ZVWinApp::s_nDimAssociativity = 2;  // the gallery's dimensions are free ones
    auto open = [&](const char* name) { return ZVDesignFileDoc::OnOpenDocument(dir / name, false); };
    auto g = open("gallery.zvd"), m = open("moved.zvd"), r = open("replayed.zvd");
    ASSERT_TRUE(g.ok() && m.ok() && r.ok());
    ZVPartDoc* parts[3] = {(*g)->OpenDefaultPart(), (*m)->OpenDefaultPart(), (*r)->OpenDefaultPart()};
    ASSERT_TRUE(parts[0] && parts[1] && parts[2]);
    ZVCoord note[3], text[3];
    for (int i = 0; i < 3; ++i) {
        for (ZVEntity* e : Entities(*parts[i])) {
            if (auto* n = dynamic_cast<ZVNote*>(e)) {
                note[i] = ZVCoord(0, 0, 0);
                n->ToWorld(note[i]);
            } else if (auto* d = dynamic_cast<ZVLinearDim*>(e); d && d->GetID() == 8) {
                text[i] = d->GetTextPosition();
                d->ToWorld(text[i]);
            }
        }
    }
    ZVWinApp::s_nDimAssociativity = 0;
    EXPECT_LT((note[0] - ZVCoord(0, -20, 0)).Magnitude(), kTol);
    EXPECT_LT((note[1] - ZVCoord(30, -30, 0)).Magnitude(), kTol);
    EXPECT_NEAR(text[0].y(), -8, kTol);
    EXPECT_NEAR(text[1].y(), -13, 1e-6) << "the dimension's text dragged";
    EXPECT_LT((note[2] - note[1]).Magnitude(), kTol);
    EXPECT_LT((text[2] - text[1]).Magnitude(), kTol);
    EXPECT_EQ(ZVPartDump::Model(*parts[2]), ZVPartDump::Model(*parts[1]));
}

}  // namespace
