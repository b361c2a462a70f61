#include "entities/object/zv_experiment.h"

#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(zv_experiment, AcceptedChangesStayAndTheLockIsReleased) {
    ZVPartDoc doc;
    {
        zv_experiment ex(&doc);
        EXPECT_TRUE(ZVWinApp::DBLocked());
        ASSERT_EQ(doc.GetDatabase()->SetUnits(1), 0);
        ex.accept();
    }
    EXPECT_FALSE(ZVWinApp::DBLocked());
    EXPECT_EQ(doc.GetDatabase()->GetUnits(), 1);
    EXPECT_EQ(doc.ViewUpdateCount(), 0);
}

TEST(zv_experiment, AnExceptionLeavesThePartAsItWasAndRefreshesTheViews) {
    ZVPartDoc doc;
    ZVDatabase* db = doc.GetDatabase();
    try {
        zv_experiment ex(&doc);
        ASSERT_EQ(db->SetUnits(5), 0);
        ASSERT_EQ(db->SetUnitScale(3.0), 0);
        throw std::runtime_error("command failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(db->GetUnits(), 0);
    EXPECT_EQ(db->GetUnitScale(), 1.0);
    EXPECT_EQ(doc.ViewUpdateCount(), 1);
    EXPECT_FALSE(ZVWinApp::DBLocked());
}

TEST(zv_experiment, NestedScopesCountTheLock) {
    ZVPartDoc doc;
    {
        zv_experiment outer(&doc);
        {
            zv_experiment inner(&doc);
            EXPECT_EQ(doc.GetGDoc().lock_count(), 2);
            inner.accept();
        }
        EXPECT_TRUE(ZVWinApp::DBLocked());
        outer.accept();
    }
    EXPECT_FALSE(ZVWinApp::DBLocked());
    EXPECT_EQ(doc.GetGDoc().lock_count(), 0);
}
