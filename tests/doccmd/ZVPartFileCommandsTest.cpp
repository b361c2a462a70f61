// Part-file export and import from input scripts, the file names given by scripted runners: what
// each placement builds and records, the settings' placement arithmetic and their damaged values,
// the parent level an import creates, what an export leaves or removes, and a damaged file.
#include "app/commands/ZVAnim.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartFiles.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "doccmd/ZVDocDialogs.h"
#include "doccmd/ZVPartFileCommands.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/document/solids/ZVUnitsMismatch.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"
#include "tests/doccmd/ZVDocCommandFixture.h"
#include "tests/select/ZVScriptedPosInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

class PartFileCommands : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        ZVPartFileCommands::s_importFile.clear();
        ZVPartFileCommands::s_exportFile.clear();
        for (unsigned id : {ZVPartFileCommands::kImport, ZVPartFileCommands::kExport})
            ZVDocDialogs::SetTextRunner(id, [this](ZVPartDoc&, unsigned, const std::string&) {
                std::optional<std::string> answer;
                if (!files.empty()) {
                    answer = files.front();
                    files.pop_front();
                }
                return answer;
            });
        // A part file holding LineA, (0,0,0) to (4,4,0), with its level.
        source = std::string(dir / "part.zvd");
        ASSERT_TRUE(ZVPartFiles::ExportEntities(*doc, {Entity(Role::LineA)}, {}, source, {}, ZVMatrix(),
                                                ZVPartFiles::Copy)
                        .ok());
    }
    void TearDown() override {
        ZVDocDialogs::SetTextRunner(ZVPartFileCommands::kImport, {});
        ZVDocDialogs::SetTextRunner(ZVPartFileCommands::kExport, {});
        ZVDocCommandFixture::TearDown();
    }
    // The lines of the part whose world ends are `a` and `b`.
    int LinesAt(const ZVCoord& a, const ZVCoord& b) const {
        int n = 0;
        std::vector<ZVLevel*> all = doc->GetDatabase()->level_list().elements();
        for (std::size_t i = 0; i < all.size(); ++i) {
            for (ZVLevel* below : all[i]->level_list()) all.push_back(below);
            for (ZVEntity* e : all[i]->entities())
                if (auto* line = dynamic_cast<ZVLine*>(e); line &&
                                                           (line->GetWorldStart() - a).Magnitude() < 1e-9 &&
                                                           (line->GetWorldEnd() - b).Magnitude() < 1e-9)
                    ++n;
        }
        return n;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }

    std::deque<std::string> files;
    std::string source;
};

}  // namespace

TEST_F(PartFileCommands, ImportWithTheDefaultsPlacesOneCopyPerClickAndBackUpAsksForAnotherFile) {
    files = {source, ""};
    StartRecording();
    Run("command 43733\nclick active 10 0 0\nclick active 20 0 0\nbackup\n");
    const std::string recorded = Statements();
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_TRUE(files.empty());  // the second prompt came and was cancelled
    EXPECT_EQ(LinesAt({10, 0, 0}, {14, 4, 0}), 1);
    EXPECT_EQ(LinesAt({20, 0, 0}, {24, 4, 0}), 1);
    std::size_t lines = 0;
    for (std::size_t at = recorded.find("\nLINE "); at != std::string::npos;
         at = recorded.find("\nLINE ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << recorded;
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(LinesAt({20, 0, 0}, {24, 4, 0}), 0);
    EXPECT_EQ(LinesAt({10, 0, 0}, {14, 4, 0}), 1);

    // The recording places the same copies without the file.
    ASSERT_TRUE(doc->Undo());
    std::filesystem::remove(source);
    ZVMLInterpreter replay(*doc);
    const ZVStatus st = replay.RunText(recorded, "import.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(LinesAt({10, 0, 0}, {14, 4, 0}), 1);
    EXPECT_EQ(LinesAt({20, 0, 0}, {24, 4, 0}), 1);
}

// A part in inches placed into a part in millimetres: the choice of how it comes in (here the
// remembered one, as no dialog is shown) scales it exactly, brings it in as it is, scales it by the
// remembered factor, or gives the part the incoming units; a dialog cancelled places nothing, and
// while message boxes are suppressed the part comes in unscaled without asking.
TEST_F(PartFileCommands, ThePlacementScalesFromTheIncomingUnitsAsChosen) {
    ASSERT_EQ(doc->GetDatabase()->SetUnits(ZVMath::kInch), 0);
    const std::string inches = std::string(dir / "inches.zvd");
    ASSERT_TRUE(ZVPartFiles::ExportEntities(*doc, {Entity(Role::LineA)}, {}, inches, {}, ZVMatrix(),
                                            ZVPartFiles::Copy)
                    .ok());
    struct Case {
        const char* what;
        int option;
        bool cancel;
        bool suppressed;
        double scale;  // of the placed line
        int partUnits;
    };
    const Case cases[] = {
        {"exactly", 1, false, false, 25.4, ZVMath::kMillimetre},
        {"unscaled", 2, false, false, 1.0, ZVMath::kMillimetre},
        {"by the factor", 3, false, false, 2.5, ZVMath::kMillimetre},
        {"the part takes inches", 0, false, false, 1.0, ZVMath::kInch},
        {"cancelled", 1, true, false, 0.0, ZVMath::kMillimetre},
        {"suppressed", 1, false, true, 1.0, ZVMath::kMillimetre},
    };
    double x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(doc->GetDatabase()->SetUnits(ZVMath::kMillimetre), 0);
        ZVWinApp::PutSetting("Misc", "UnitsMismatchOption", c.option, 0);
        ZVWinApp::PutSetting("Misc", "UnitsMismatchScale", 2.5, 1.0);
        int asked = 0;
        ZVUnitsMismatch::SetRunner([&](const ZVUnitsMismatchRequest& r) -> std::optional<ZVUnitsMismatchAnswer> {
            ++asked;
            EXPECT_EQ(std::make_pair(r.partUnits, r.incomingUnits), std::make_pair(1, 0));
            if (c.cancel) return std::nullopt;
            return ZVUnitsMismatch::Remembered(r);
        });
        std::optional<ZVSuppressErrors> quiet;
        if (c.suppressed) quiet.emplace();
        files = {inches, ""};
        Run("command 43733\nclick active " + std::to_string(x) + " 0 0\nbackup\n");
        quiet.reset();
        ZVUnitsMismatch::SetRunner({});
        EXPECT_EQ(asked, c.suppressed ? 0 : 1);
        EXPECT_TRUE(Boxes().empty());
        if (c.scale > 0)
            EXPECT_EQ(LinesAt({x, 0, 0}, {x + 4 * c.scale, 4 * c.scale, 0}), 1);
        else
            EXPECT_EQ(LinesAt({x, 0, 0}, {x + 4 * 25.4, 4 * 25.4, 0}), 0);
        EXPECT_EQ(doc->GetDatabase()->GetUnits(), c.partUnits);
        x += 200;
    }
}

TEST_F(PartFileCommands, TheSettingsPlaceTheSourceAndTheirDamagedValuesTakeTheDefaults) {
    struct Case {
        const char* rotate;
        double scaleValue;
        double angleDegrees;  // read back
        double scale;
        ZVCoord landing;  // of the source's (1, 0, 0) with the base point (10, 20, 0)
    };
    const Case cases[] = {
        {"90", 2.0, 90, 2.0, {10, 22, 0}},
        {"90 degrees", 1.0, 90, 1.0, {10, 21, 0}},
        {"-45.5x",
         1.0,
         -45.5,
         1.0,
         {10 + std::cos(-45.5 * ZVMath::DegToRad), 20 + std::sin(-45.5 * ZVMath::DegToRad), 0}},
        {"about 30", 1.0, 0, 1.0, {11, 20, 0}},
        {"", 0.0, 0, 1.0, {11, 20, 0}},
        {"0", 1e11, 0, 1.0, {11, 20, 0}},
        {"0", 1e-9, 0, 1.0, {11, 20, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.rotate) + " / " + std::to_string(k.scaleValue));
        ZVWinApp::PutSetting("Import", "Rotate", k.rotate, "0");
        ZVWinApp::PutSetting("Import", "ScaleValue", k.scaleValue, 1.0);
        const ZVPartFileCommands::ImportSettings s = ZVPartFileCommands::ReadImportSettings();
        EXPECT_NEAR(s.angle, k.angleDegrees * ZVMath::DegToRad, 1e-12);
        EXPECT_DOUBLE_EQ(s.scale, k.scale);
        ZVCoord p(1, 0, 0);
        ZVPartFileCommands::Placement(ZVMatrix(), ZVCoord(10, 20, 0), s.angle, s.scale).Multiply(p);
        EXPECT_NEAR(p.x(), k.landing.x(), 1e-9);
        EXPECT_NEAR(p.y(), k.landing.y(), 1e-9);
        EXPECT_NEAR(p.z(), k.landing.z(), 1e-9);
    }
    // Unknown options act as 0.
    ZVWinApp::PutSetting("Import", "ParentLevelOpt", 7, 0);
    ZVWinApp::PutSetting("Import", "Group", -2, 0);
    const ZVPartFileCommands::ImportSettings s = ZVPartFileCommands::ReadImportSettings();
    EXPECT_EQ(s.parentLevelOpt, 0);
    EXPECT_EQ(s.group, 0);

    // On a construction plane turned a quarter about X, the source's Y goes along the world's Z.
    ZVMatrix plane;
    plane.Rotate(ZVMath::PI / 2, 0, 0);
    ZVCoord up(0, 1, 0);
    ZVPartFileCommands::Placement(plane, ZVCoord(0, 0, 0), 0, 1).Multiply(up);
    EXPECT_NEAR(up.z(), 1, 1e-9);
}

TEST_F(PartFileCommands, AParentLevelThatIsMissingIsCreatedAndTheCopyLandsBelowIt) {
    ZVWinApp::PutSetting("Import", "ParentLevelOpt", 2, 0);
    ZVWinApp::PutSetting("Import", "ParentLevel", "7", "");
    ZVWinApp::PutSetting("Import", "LevelOpt", 0, 1);
    ASSERT_EQ(doc->GetDatabase()->GetChildLevel(7), nullptr);
    files = {source, ""};
    Run("command 43733\nclick active 10 0 0\nbackup\n");
    ZVLevel* seven = doc->GetDatabase()->GetChildLevel(7);
    ASSERT_NE(seven, nullptr);
    ASSERT_EQ(seven->entities().size(), 1u);
    EXPECT_EQ(LinesAt({10, 0, 0}, {14, 4, 0}), 1);
}

TEST_F(PartFileCommands, ExportLeavesTheObjectsOrRemovesThemAsTheSettingSays) {
    const std::string out = std::string(dir / "out.zvd");
    const std::size_t before = Count();
    // 0: nothing changes in the part and no state is noted.
    files = {out};
    Run("command 43743\nclick active 1 1 0\naccept\nclick active 0 0 0\nescape\n");
    EXPECT_EQ(Count(), before);
    EXPECT_FALSE(doc->CanUndoRedo(true));
    {
        auto written = ZVPartFiles::OpenPart(out);
        ASSERT_TRUE(written.ok()) << written.error().message;
    }

    // 1: the objects go, one state; the file holds them.
    ZVWinApp::PutSetting("Misc", "ExportEntities", 1, 0);
    files = {out};
    StartRecording();
    Run("command 43743\nclick active 1 1 0\naccept\nclick active 0 0 0\nescape\n");
    EXPECT_EQ(Count(), before - 1);
    EXPECT_NE(Statements().find("DELENT\n\n"), std::string::npos);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(Count(), before);
    auto moved = ZVPartFiles::OpenPart(out);
    ASSERT_TRUE(moved.ok()) << moved.error().message;
    std::size_t lines = 0;
    for (ZVLevel* l : moved->part->GetDatabase()->level_list().elements()) lines += l->entities().size();
    EXPECT_EQ(lines, 1u);
}

// 2 and 3: the objects go and one reference to the written part takes their place on the active
// level, one undo step, its matrix putting the part back where they were; a part of no saved file
// keeps the path absolute even where a relative one is asked for.
TEST_F(PartFileCommands, ExportCanLeaveAReferenceToTheWrittenPartInPlaceOfTheObjects) {
    for (const int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        const std::string out = std::string(dir / ("ref" + std::to_string(mode) + ".zvd"));
        const std::size_t before = Count();
        ZVWinApp::PutSetting("Misc", "ExportEntities", mode, 0);
        files = {out};
        Run("command 43743\nclick active 1 1 0\naccept\nclick active 3 1 0\nescape\n");
        EXPECT_EQ(Count(), before) << "one line gone, one reference come";
        EXPECT_EQ(LinesAt({0, 0, 0}, {4, 4, 0}), 0);
        ZVPartRef* ref = nullptr;
        for (ZVEntity* e : doc->GetActiveLevel(false)->entities())
            if (auto* r = dynamic_cast<ZVPartRef*>(e)) ref = r;
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ZVPartRef::InternalToUserPath(ref->GetReferencedPart()), out + "#Part1");
        EXPECT_FALSE(ref->AllowsRelativePaths());
        ZVCoord origin(0, 0, 0);
        ref->ZVEntity::ToWorld(origin);
        EXPECT_LT((origin - ZVCoord(3, 1, 0)).Magnitude(), 1e-9) << "the base point";
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(LinesAt({0, 0, 0}, {4, 4, 0}), 1);
        EXPECT_TRUE(ref->is_ghost());
        doc->PurgeUndo(true);
    }
}

// A part of a saved design file keeps the written part's path relative to its own in mode 3.
TEST_F(PartFileCommands, ARelativeReferenceOfASavedPartStoresThePathFromItsFile) {
    auto design = ZVDesignFileDoc::OnNewDocument();
    ASSERT_TRUE(design->SaveAs(dir / "assembly.zvd").ok());
    auto opened = design->OnOpenPart("A", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(opened.ok());
    ZVPartDoc& part = **opened;
    ZVLevel* level = part.GetActiveLevel(true);
    ASSERT_NE(level, nullptr);
    auto* line = part.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    level->add_entity(line);
    part.NoteState();
    std::filesystem::create_directories(dir.Path() / "parts");
    ASSERT_TRUE(ZVPartFiles::ExportEntities(part, {line}, {}, dir / "parts/p.zvd", "P", ZVMatrix(),
                                            ZVPartFiles::RelativeReference)
                    .ok());
    EXPECT_TRUE(line->is_ghost());
    ZVPartRef* ref = nullptr;
    for (ZVEntity* e : level->entities())
        if (auto* r = dynamic_cast<ZVPartRef*>(e)) ref = r;
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(ref->AllowsRelativePaths());
    EXPECT_EQ(ZVPartRef::InternalToUserPath(ref->GetReferencedPart()), "parts/p.zvd#P");
}

// The objects leave their part only once the file that holds them was written.
TEST_F(PartFileCommands, AnExportThatCannotBeWrittenRemovesNothing) {
    ZVWinApp::PutSetting("Misc", "ExportEntities", 1, 0);
    const std::size_t before = Count();
    const std::string nowhere = source + "/inside-a-file.zvd";  // its folder is a file
    files = {nowhere};
    Run("command 43743\nclick active 1 1 0\naccept\nclick active 0 0 0\nescape\n");
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Count(), before);
    EXPECT_FALSE(doc->CanUndoRedo(true));
    const ZVStatus direct = ZVPartFiles::ExportEntities(*doc, {Entity(Role::LineB)}, {}, nowhere, {},
                                                        ZVMatrix(), ZVPartFiles::Move);
    EXPECT_FALSE(direct.ok());
    EXPECT_FALSE(Entity(Role::LineB)->is_ghost());
}

TEST_F(PartFileCommands, ADamagedFileIsToldAndAnotherIsAsked) {
    const std::string junk = std::string(dir / "junk.zvd");
    { std::ofstream(junk) << "no design file"; }
    const std::string truncated = std::string(dir / "truncated.zvd");
    std::filesystem::copy_file(source, truncated);
    std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) / 3);
    const std::size_t before = Count();
    files = {junk, truncated, ""};
    Run("command 43733\n");
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Count(), before);
    EXPECT_FALSE(doc->CanUndoRedo(true));
}

// The position prompts answered by a stand-in that drags the cursor through given points: the part
// shown at the base point follows the cursor (with the "Animate" setting) already turned and scaled
// by the typed values; the rotation and scale points drag it about the base point; the scale point
// measures the cursor against the part's reach from its origin, so the part's far side lands on it.
TEST_F(PartFileCommands, TheDragShowsThePlacementAndTheScalePointMeasuresThePartsReach) {
    struct Seen {
        std::string prompt;
        int mode;
        ZVCoord base;
        double rotation, scale, reach;
    };
    ZVScriptedPosInput input;
    std::vector<Seen> seen;
    input.afterDrag = [&](ZVAnim& a) {
        seen.push_back({input.prompts.back(), a.GetMode(), a.GetBasePt(), a.GetRotation(), a.GetScale(),
                        a.GetScaleDistance()});
    };
    ZVPartDocInput* const saved = ZVPartDocInput::Get();
    ZVPartDocInput::Set(&input);
    const std::string base = ZVWinApp::LoadString(ZVPartFileCommands::kBasePrompt);
    const std::string rotation = ZVWinApp::LoadString(ZVPartFileCommands::kRotationPrompt);
    const std::string scale = ZVWinApp::LoadString(ZVPartFileCommands::kScalePrompt);
    const double reach = 4 * std::sqrt(2.0);  // of the source's line (0,0,0)-(4,4,0) from its origin

    // Typed rotation and scale, animated: one copy per base point, the drag at the cursor.
    ZVWinApp::PutSetting("Import", "Animate", 1, 0);
    ZVWinApp::PutSetting("Import", "Rotate", "90", "0");
    ZVWinApp::PutSetting("Import", "ScaleValue", 2.0, 1.0);
    input.answers = {{9, {ZVCoord(3, 3, 0), ZVCoord(7, 3, 0)}, ZVCoord(7, 3, 0)}, {13, {}, {}}};
    files = {source, ""};
    Run("command 43733\n");
    ASSERT_EQ(seen.size(), 2u);  // and its backing out
    EXPECT_EQ(seen[0].prompt, base);
    EXPECT_EQ(seen[0].mode, ZVAnim::kTranslate);
    EXPECT_LT((seen[0].base - ZVCoord(7, 3, 0)).Magnitude(), 1e-9);
    EXPECT_NEAR(seen[0].rotation, ZVMath::PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(seen[0].scale, 2.0);
    EXPECT_EQ(LinesAt({7, 3, 0}, {-1, 11, 0}), 1);

    // Without "Animate" the base point is asked without the drag.
    ZVWinApp::PutSetting("Import", "Animate", 0, 0);
    seen.clear();
    input.answers = {{9, {ZVCoord(1, 1, 0)}, ZVCoord(30, 0, 0)}, {13, {}, {}}};
    files = {source, ""};
    Run("command 43733\n");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(LinesAt({30, 0, 0}, {22, 8, 0}), 1);

    // Rotation and scale asked: a quarter turn, and a scale point well beyond the part.
    ZVWinApp::PutSetting("Import", "RotateOpt", 0, 1);
    ZVWinApp::PutSetting("Import", "ScaleOpt", 0, 1);
    seen.clear();
    input.prompts.clear();
    input.answers = {{9, {}, ZVCoord(10, 0, 0)},
                     {9, {ZVCoord(10, 5, 0)}, ZVCoord(10, 1, 0)},
                     {9, {ZVCoord(10 + 2 * reach, 0, 0)}, ZVCoord(10 + 2 * reach, 0, 0)},
                     {13, {}, {}},
                     {13, {}, {}},
                     {13, {}, {}}};
    files = {source, ""};
    Run("command 43733\n");
    ZVPartDocInput::Set(saved);
    EXPECT_EQ(input.prompts, (std::vector<std::string>{base, rotation, scale, scale, rotation, base}));
    ASSERT_EQ(seen.size(), 4u);  // the base point is asked without the drag
    EXPECT_EQ(seen[0].mode, ZVAnim::kRotate);
    EXPECT_LT((seen[0].base - ZVCoord(10, 0, 0)).Magnitude(), 1e-9);
    EXPECT_EQ(seen[1].mode, ZVAnim::kScale);
    EXPECT_NEAR(seen[1].rotation, ZVMath::PI / 2, 1e-9);
    // The drag measures the drawn part's reach (its box, so at least the line's own reach); the
    // copy takes the scale the cursor shows on it, not the cursor's distance.
    EXPECT_GE(seen[1].reach, reach - 1e-9);
    const double v = 2 * reach / seen[1].reach;
    EXPECT_NEAR(seen[1].scale, v, 1e-9);
    EXPECT_EQ(LinesAt({10, 0, 0}, {10 - 4 * v, 4 * v, 0}), 1);
}

// The export asks which part of the chosen file to write after the file; no name asks the file again.
TEST_F(PartFileCommands, ExportWritesThePartTheUserNames) {
    std::deque<std::string> names = {"", "Bracket"};
    ZVDocDialogs::SetTextRunner(ZVPartFileCommands::kPartNameTitle,
                                [&names](ZVPartDoc&, unsigned, const std::string&) {
                                    std::optional<std::string> answer;
                                    if (!names.empty()) {
                                        answer = names.front();
                                        names.pop_front();
                                    }
                                    return answer;
                                });
    const std::string out = std::string(dir / "named.zvd");
    files = {out, out};
    Run("command 43743\nclick active 1 1 0\naccept\nclick active 0 0 0\nescape\n");
    ZVDocDialogs::SetTextRunner(ZVPartFileCommands::kPartNameTitle, {});
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(names.empty());
    auto written = ZVPartFiles::OpenPart(out, "Bracket");
    ASSERT_TRUE(written.ok()) << written.error().message;
    std::size_t lines = 0;
    for (ZVLevel* l : written->part->GetDatabase()->level_list().elements()) lines += l->entities().size();
    EXPECT_EQ(lines, 1u);
}
