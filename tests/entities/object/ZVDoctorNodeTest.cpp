// The database browser's node without its window: the rows an object gives when it is opened, the
// object rows that open further, the value types' rows, and objects that went meanwhile.
#include "core/ZVCoor4D.h"
#include "core/ZVCoord2D.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZVDoctorNodeTest = ZVPartTestFixture;

// The labels and values of the rows under `parent`, as "label=value".
std::vector<std::string> Under(const ZVDoctorNode& node, int parent) {
    // Children gives indexes into Rows(), so each one is looked up there. A parent without child
    // rows gives an empty vector, which is what the identity matrix below is compared with.
    std::vector<std::string> out;
    for (int i : node.Children(parent)) out.push_back(node.Rows()[i].label + "=" + node.Rows()[i].value);
    return out;
}

TEST_F(ZVDoctorNodeTest, OpeningTheDatabaseListsItsLevelsAsObjectsThatOpenFurther) {
    ZVDoctorNode root(doc.GetDatabase());
    ASSERT_GT(root.Expand(), 0u);
    // The -1 stands for the top level, the same parent value that InsertItem takes for a row under
    // nothing.
    const int levels = root.Find("Levels", -1);
    ASSERT_GE(levels, 0);
    EXPECT_EQ(root.Rows()[levels].value, "1");
    const std::vector<int> rows = root.Children(levels);
    ASSERT_EQ(rows.size(), 1u);
    // This reference points into the rows that root holds, so root must not be expanded or
    // collapsed while row is in use.
    const ZVDoctorNode::Row& row = root.Rows()[rows[0]];
    EXPECT_TRUE(row.node);
    EXPECT_EQ(row.label, ZVDoctorNode::TreeText(level));
    // A row names its object by store and serial instead of by pointer; Resolve turns the pair
    // back into the object.
    EXPECT_EQ(ZVDoctorNode::Resolve(row.store, row.serial), level);

    // The level's node lists the entity, whose node gives the entity's own rows.
    ZVLine* line = Line({1, 2, 3}, {4, 5, 6});
    // The line was made after root was expanded. It still appears, because the level's node reads
    // the level only at its own Expand.
    ZVDoctorNode levelNode(ZVDoctorNode::Resolve(row.store, row.serial));
    levelNode.Expand();
    const int entities = levelNode.Find("Entities", -1);
    ASSERT_EQ(levelNode.Children(entities).size(), 1u);
    const ZVDoctorNode::Row& entityRow = levelNode.Rows()[levelNode.Children(entities)[0]];
    ZVDoctorNode lineNode(ZVDoctorNode::Resolve(entityRow.store, entityRow.serial));
    EXPECT_EQ(lineNode.Label(), line->TreeText());
    lineNode.Expand();
    EXPECT_EQ(Under(lineNode, lineNode.Find("Start")), (std::vector<std::string>{"X=1", "Y=2", "Z=3"}));
}

TEST_F(ZVDoctorNodeTest, ExpandingAgainShowsTheStateOfNow) {
    ZVDoctorNode root(doc.GetDatabase());
    root.Expand();
    EXPECT_EQ(root.Rows()[root.Find("Levels", -1)].value, "1");
    // The level is added while the old rows still stand. Collapse empties them and the next Expand
    // reads the database anew, so the count goes from 1 to 2.
    AddLevel(doc, 2, "Second");
    root.Collapse();
    EXPECT_TRUE(root.Rows().empty());
    root.Expand();
    EXPECT_EQ(root.Rows()[root.Find("Levels", -1)].value, "2");
    EXPECT_EQ(root.Children(root.Find("Levels", -1)).size(), 2u);
}

TEST_F(ZVDoctorNodeTest, AMissingOrVanishedObjectReadsNullAndHasNoRows) {
    ZVDoctorNode none(nullptr);
    EXPECT_EQ(none.Label(), "NULL");
    EXPECT_EQ(none.Expand(), 0u);
    // A null object adds no row and gives -1 instead of an index, so the node stays empty.
    EXPECT_EQ(none.AddNode(-1, nullptr), -1);
    EXPECT_TRUE(none.Rows().empty());

    ZVLine* line = Line({0, 0, 0}, {1, 0, 0});
    ZVDoctorNode node(line);
    EXPECT_NE(node.Label(), "NULL");
    // The line leaves its level before the store forgets it, so the level does not keep an entry
    // for a forgotten object. The node is told nothing and must find out by itself.
    level->remove_entity(line);
    store().forget(line);
    EXPECT_EQ(node.Object(), nullptr);
    EXPECT_EQ(node.Label(), "NULL");
    EXPECT_EQ(node.Expand(), 0u);
}

TEST(ZVDoctorNodeRows, PointsGiveTheirComponents) {
    ZVDoctorNode node;
    // InsertItem gives the index of the new row, which serves at once as the parent of the
    // component rows. All three points share one node, so Under must keep their rows apart.
    node.AddToTree(ZVCoord(1.5, -2, 0.25), node.InsertItem("P3", -1));
    node.AddToTree(ZVCoord2D(7, 8), node.InsertItem("P2", -1));
    node.AddToTree(ZVCoor4D(1, 2, 3, 0.5), node.InsertItem("P4", -1));
    EXPECT_EQ(Under(node, node.Find("P3")), (std::vector<std::string>{"X=1.5", "Y=-2", "Z=0.25"}));
    EXPECT_EQ(Under(node, node.Find("P2")), (std::vector<std::string>{"X=7", "Y=8"}));
    EXPECT_EQ(Under(node, node.Find("P4")), (std::vector<std::string>{"X=1", "Y=2", "Z=3", "W=0.5"}));
}

TEST(ZVDoctorNodeRows, EachMatrixFormShowsItsOwnRows) {
    // Each form exactly as stored, without the optimising of the constructors.
    auto stored = [](std::vector<double> v) {
        ZVMatrix m;
        // This is EXPECT and not ASSERT because a fatal assertion needs a function that returns
        // void, and this lambda returns a matrix.
        EXPECT_TRUE(m.SetStoredValues(v));
        return m;
    };
    ZVMatrix right;
    right.SetStandardView(5);
    const std::vector<std::string> rotation = {"(0, 0)=0", "(0, 1)=1", "(0, 2)=0", "(1, 0)=-1", "(1, 1)=0",
                                               "(1, 2)=0", "(2, 0)=0", "(2, 1)=0", "(2, 2)=2"};
    std::vector<std::string> rotationAndShift = rotation;
    for (const char* d : {"Delta X=7", "Delta Y=8", "Delta Z=9"}) rotationAndShift.push_back(d);
    struct Case {
        const char* what;
        ZVMatrix matrix;
        // The number of values the matrix stores, as Count() gives it; it decides which rows
        // appear.
        unsigned form;
        // The text on the matrix row itself. A view alone is named here; with an offset this stays
        // empty and the view becomes a child row, such as "Right=".
        std::string value;
        std::vector<std::string> rows;
    };
    // The 3 x 3 values run row by row, so the fourth, -1, is (1, 0). In the 4 x 4 form each row
    // has four values: the fifth is (1, 0), the three 0.5 and the final 3 give no rows, and 7, 8,
    // 9 become the deltas.
    const Case cases[] = {
        {"identity", ZVMatrix(), 0, "Top", {}},
        {"a standard view", right, 1, "Right", {}},
        {"an offset", stored({1, 2, 3}), 3, "", {"Top=", "Delta X=1", "Delta Y=2", "Delta Z=3"}},
        {"a view and an offset",
         stored({5, 4, 5, 6}),
         4,
         "",
         {"Right=", "Delta X=4", "Delta Y=5", "Delta Z=6"}},
        {"3 x 3", stored({0, 1, 0, -1, 0, 0, 0, 0, 2}), 9, "", rotation},
        {"3 x 3 and a shift", stored({0, 1, 0, -1, 0, 0, 0, 0, 2, 7, 8, 9}), 12, "", rotationAndShift},
        {"4 x 4 without its projective column",
         stored({0, 1, 0, 0.5, -1, 0, 0, 0.5, 0, 0, 2, 0.5, 7, 8, 9, 3}), 16, "", rotationAndShift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.matrix.Count(), c.form);
        // A fresh node for each case makes the matrix row the first one, hence the index 0
        // expected below.
        ZVDoctorNode node;
        EXPECT_EQ(node.AddToTree(c.matrix, -1), 0);
        const int row = node.Find("Matrix", -1);
        ASSERT_EQ(row, 0);
        EXPECT_EQ(node.Rows()[row].value, c.value);
        EXPECT_EQ(Under(node, row), c.rows);
    }
}

}  // namespace
