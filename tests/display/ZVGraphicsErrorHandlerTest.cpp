/*
 * Tests how reports from the graphics database are turned into a message box, a raised flag or
 * nothing. Two tests call Decide and MessageText with plain values and no database. The two
 * fixture tests first route the reports of db() to the host, then provoke real ones and read the
 * result from the recorded boxes and the static flags.
 */
#include "display/ZVGraphicsErrorHandler.h"

#include "ZVDisplayFixture.h"
#include "display/ZVOpenSegment.h"

using Action = ZVGraphicsErrorHandler::Action;
using ZVGraphicsErrorHandlerTest = ZVDisplayFixture;

TEST(ZVGraphicsErrorHandler, DecidesEachReport)
{
    // The level is the lowest severity that shows: severity 2 is ignored at level 3 and shown at
    // level 0. The special cases are decided ahead of it: colinear points are recognised at
    // severity 2 under level 3, and the two known reports stay ignored at severity 3 under level
    // 0.
    struct Case {
        const char* what;
        int category, specific, severity, level;
        Action want;
    };
    const Case cases[] = {
        {"part reference includes itself", 64, 172, 3, 3, Action::CircularReference},
        {"circle of colinear points", 21, 89, 2, 3, Action::ColinearPoints},
        {"arc of colinear points", 22, 89, 2, 3, Action::ColinearPoints},
        {"ellipse of colinear points", 26, 89, 2, 3, Action::ColinearPoints},
        {"elliptic arc of colinear points", 27, 89, 2, 3, Action::ColinearPoints},
        {"89 of another category", 3, 89, 2, 0, Action::Show},
        {"error below the level", 1, 1, 2, 3, Action::Ignore},
        {"error at level 0", 1, 1, 2, 0, Action::Show},
        {"fatal at the default level", 1, 1, 3, 3, Action::Show},
        {"known harmless report", 8, 224, 3, 0, Action::Ignore},
        {"another known one", 58, 256, 3, 0, Action::Ignore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVGraphicsErrorHandler::Decide(c.category, c.specific, c.severity, c.level), c.want);
    }
}

TEST(ZVGraphicsErrorHandler, MessageTextHasTheSeverityTitleAndEveryLine)
{
    EXPECT_EQ(ZVGraphicsErrorHandler::MessageText(0, {"a"}), "HOOPS Informational Message\na\n");
    EXPECT_EQ(ZVGraphicsErrorHandler::MessageText(1, {}), "HOOPS Warning\n");
    EXPECT_EQ(ZVGraphicsErrorHandler::MessageText(2, {"one", "two"}), "HOOPS Error\none\ntwo\n");
    EXPECT_EQ(ZVGraphicsErrorHandler::MessageText(3, {"x"}), "HOOPS Fatal Error\nx\n");
}

TEST_F(ZVGraphicsErrorHandlerTest, ErrorsShowOnlyFromTheConfiguredLevel)
{
    ZVGraphicsErrorHandler::RouteToHost(db());
    db().CloseSegment();  // nothing open: an error of severity 2
    EXPECT_TRUE(boxes->Shown().empty());

    Put("Debug", "HOOPSErrorLevel", 0);
    db().CloseSegment();
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text.rfind("HOOPS Error\n", 0), 0u);
    EXPECT_NE(boxes->Shown()[0].type & ZVMB::IconError, 0u);
}

TEST_F(ZVGraphicsErrorHandlerTest, ColinearAndCircularReportsOnlyRaiseTheirFlags)
{
    ZVGraphicsErrorHandler::RouteToHost(db());
    // Level 0 would show an ordinary error, so the empty box list below proves that these two
    // reports are diverted.
    Put("Debug", "HOOPSErrorLevel", 0);
    {
        ZVOpenSegment seg("/a");
        // Three points on the x axis define no circle.
        db().InsertCircularArc({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
        // /a is still open here, so this makes it include itself.
        db().IncludeSegment("/a");
    }
    EXPECT_TRUE(ZVGraphicsErrorHandler::s_bColinearPoints);
    EXPECT_TRUE(ZVGraphicsErrorHandler::s_bCircularReference);
    EXPECT_TRUE(boxes->Shown().empty());
    // Taking the flag returns it and clears it.
    EXPECT_TRUE(ZVGraphicsErrorHandler::TakeColinearPoints());
    EXPECT_FALSE(ZVGraphicsErrorHandler::s_bColinearPoints);
}
