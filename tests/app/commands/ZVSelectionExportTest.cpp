// Selected entities written as a macro file: levels with their parents first, each once, then the
// entities in the order chosen, then the closing line.
#include "app/commands/ZVSelectionExport.h"

#include "core/ZVMatrix.h"
#include "entities/curves/ZVArc.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVCollection.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/curves/ZVPoint.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVReplacingFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ZVEntityAttrib Attrib(unsigned char colour, unsigned char style, unsigned char pen, unsigned char width) {
    ZVEntityAttrib a;
    a.basic.colour = colour;
    a.basic.style = style;
    a.basic.pen = pen;
    a.basic.width = width;
    return a;
}

class SelectionExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zv-selexport-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        ZVStore& store = doc_.GetGDoc();
        outline_ = store.create<ZVLevel>(nullptr, "Outline \"A\"", 1, true, true, true);
        holes_ = store.create<ZVLevel>(nullptr, "Holes", 2, true, false, true);
        spare_ = store.create<ZVLevel>(nullptr, "Spare", 3, true, true, true);
        doc_.GetDatabase()->AddLevel(outline_);
        doc_.GetDatabase()->AddLevel(spare_);
        outline_->AddLevel(holes_);
        holes_->SetColor(4);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    ZVPartDoc doc_;
    ZVLevel* outline_ = nullptr;
    ZVLevel* holes_ = nullptr;
    ZVLevel* spare_ = nullptr;
    std::filesystem::path folder_;
};

TEST_F(SelectionExportTest, WritesParentLevelsFirstThenEntitiesInTheirOrder) {
    ZVStore& store = doc_.GetGDoc();
    ZVMatrix at;
    at.Translate(ZVCoord(2.5, 3, 0));
    auto* hole = store.create<ZVArc>(nullptr, Attrib(2, 255, 255, 255), at, 0.75, 0.0, 0.0);
    auto* edge = store.create<ZVLine>(nullptr, Attrib(0, 1, 2, 3), 0.0, 0.0, 0.0, 10.0, 0.0, 0.0);
    auto* mark = store.create<ZVPoint>(nullptr, Attrib(5, 255, 255, 255), ZVCoord(2.5, 3, 0));
    auto* unused = store.create<ZVLine>(nullptr, Attrib(1, 1, 1, 1), 0.0, 1.0, 0.0, 1.0, 1.0, 0.0);
    holes_->add_entity(hole);
    outline_->add_entity(edge);
    holes_->add_entity(mark);
    spare_->add_entity(unused);

    // The hole comes first, so its level is collected before that level's parent; the parent's
    // statements must still come first, or replaying would name a level that does not exist yet.
    // The repeated hole is written once, the null skipped, the unselected level left out.
    const std::string path = Path("sel.zml");
    ASSERT_TRUE(ZVSelectionExport::Write({hole, edge, nullptr, mark, hole}, path).ok());
    const std::string expected =
        "CLEAR hLevel0000000000000002\n"
        "HLEVEL hLevel0000000000000002\n"
        "LEVEL hLevel0000000000000002, , \"Outline \\\"A\\\"\", 1, 1, 1, 1, -1, -1, -1, -1\n"
        "\n"
        "CLEAR hLevel0000000000000003\n"
        "HLEVEL hLevel0000000000000003\n"
        "LEVEL hLevel0000000000000003, hLevel0000000000000002, \"Holes\", 2, 1, 0, 1, 4, -1, -1, -1\n"
        "\n"
        "CLEAR adValues\n"
        "DOUBLE adValues[0]\n"
        "ARRAY adValues[12] = {1.0000000000, 0.0000000000, 0.0000000000, \\\n"
        "                      0.0000000000, 1.0000000000, 0.0000000000, \\\n"
        "                      0.0000000000, 0.0000000000, 1.0000000000, \\\n"
        "                      2.5000000000, 3.0000000000, 0.0000000000}\n"
        "MATRIXA 9, adValues\n"
        "\n"
        "CIRCLE 0,0,0, 0.7500000000, 9, hLevel0000000000000003, 2, 255, 0, 0, 255, 255\n"
        "\n"
        "LINE 0.0000000000, 0.0000000000, 0.0000000000, 10.0000000000, 0.0000000000, 0.0000000000, 1, "
        "hLevel0000000000000002, 0, 1, 0, 0, 2, 3\n"
        "\n"
        "POINT 2.5000000000, 3.0000000000, 0.0000000000, 1, hLevel0000000000000003, 5, 0, 0, 255\n"
        "\n"
        "NoteState\n";
    EXPECT_EQ(ReadAll(path), expected);
}

// A collection's statement writes none of its members, so a member chosen with its collection is
// still written (unlike the pieces a centre line owns, which its own statement rebuilds).
TEST_F(SelectionExportTest, AMemberOfAChosenCollectionIsStillWritten) {
    ZVStore& store = doc_.GetGDoc();
    auto* group = store.create<ZVCollection>(nullptr, Attrib(0, 1, 1, 1));
    auto* edge = store.create<ZVLine>(nullptr, Attrib(0, 1, 2, 3), 0.0, 0.0, 0.0, 10.0, 0.0, 0.0);
    outline_->add_entity(group);
    group->add_entity(edge);
    ASSERT_EQ(edge->GetParentEntity(), group);
    const std::string path = Path("group.zml");
    ASSERT_TRUE(ZVSelectionExport::Write({group, edge}, path).ok());
    EXPECT_NE(ReadAll(path).find("\nLINE 0.0000000000, 0.0000000000, 0.0000000000, 10.0000000000"),
              std::string::npos)
        << ReadAll(path);
}

TEST_F(SelectionExportTest, AnEmptySelectionStillEndsTheFileAndAnUnwritablePathIsRefused) {
    const std::string path = Path("empty.zml");
    {
        std::ofstream old(path);
        old << "LINE 1, 2, 3, 4, 5, 6\n";  // what was there before is replaced, not appended to
    }
    ASSERT_TRUE(ZVSelectionExport::Write({}, path).ok());
    EXPECT_EQ(ReadAll(path), "NoteState\n");

    const std::string nowhere = Path("missing-folder/sel.zml");
    const ZVStatus refused = ZVSelectionExport::Write({}, nowhere);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find(nowhere), std::string::npos) << refused.error().message;
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// An export that does not reach the disk whole is a failure, and the export that was there stays.
TEST_F(SelectionExportTest, AFullDiskIsReportedAndTheOldExportStays) {
    ZVStore& store = doc_.GetGDoc();
    auto* edge = store.create<ZVLine>(nullptr, Attrib(0, 1, 2, 3), 0.0, 0.0, 0.0, 10.0, 0.0, 0.0);
    outline_->add_entity(edge);
    const std::string path = Path("sel.zml");
    {
        std::ofstream old(path);
        old << "LINE 1, 2, 3, 4, 5, 6\n";
    }
    ZVReplacingFile::WriteFault full(0);
    const ZVStatus written = ZVSelectionExport::Write({edge}, path);
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().message.find(path), std::string::npos) << written.error().message;
    EXPECT_NE(written.error().message.find("No space left on device"), std::string::npos) << written.error().message;
    EXPECT_EQ(ReadAll(path), "LINE 1, 2, 3, 4, 5, 6\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

}  // namespace
