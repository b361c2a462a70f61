// A sheet while it prints: without its border, and the part as it was once printing ends.
#include "app/views/ZVLayoutPrint.h"

#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class LayoutPrint : public EntityDb {
protected:
    void SetUp() override {
        EntityDb::SetUp();
        sheet = store().create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
        db()->add_layout(sheet);
        views = store().create<ZVLevel>(nullptr, "Views", 1, true, true, true);
        ASSERT_EQ(sheet->AddLevel(views), 0);
        inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front");
        views->add_entity(inst);
        sheet->SetActiveInstance(inst, false);
        doc().PurgeUndo(true);
        doc().SetModifiedFlag(false);
    }
    ZVLayout* sheet = nullptr;
    ZVLevel* views = nullptr;
    ZVDrawInst* inst = nullptr;
};

TEST_F(LayoutPrint, TheSheetPrintsWithoutItsBorderAndComesBackAsItWas) {
    ASSERT_TRUE(sheet->GetBorder());
    {
        ZVLayoutPrint printing(&doc(), sheet);
        EXPECT_TRUE(printing.BorderWasOn());
        EXPECT_FALSE(sheet->GetBorder()) << "printed without the border";
        // Whatever the print changes goes with it.
        inst->SetName("Changed while printing");
        ASSERT_EQ(sheet->SetName("Printed"), 0);
    }
    EXPECT_TRUE(sheet->GetBorder());
    EXPECT_EQ(sheet->GetName(), "Sheet");
    EXPECT_EQ(inst->GetName(), "Front");
    EXPECT_EQ(sheet->GetActiveInstance(), inst);
    EXPECT_FALSE(doc().CanUndoRedo(true)) << "printing leaves no undo step";
    EXPECT_FALSE(doc().IsModified());
}

TEST_F(LayoutPrint, ABorderlessSheetAndAFailedPrintAreLeftAlone) {
    {
        zv_experiment off(&doc());
        sheet->SetBorder(false);
        off.note_state();
    }
    doc().PurgeUndo(true);
    try {
        ZVLayoutPrint printing(&doc(), sheet);
        EXPECT_FALSE(printing.BorderWasOn());
        inst->SetName("Half printed");
        throw std::runtime_error("the printer went away");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(sheet->GetBorder()) << "not switched on by the print";
    EXPECT_EQ(inst->GetName(), "Front");
    ZVLayoutPrint none(&doc(), nullptr);
    EXPECT_FALSE(none.BorderWasOn());
}

}  // namespace
