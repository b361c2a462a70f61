// How geometry of other units comes into a part: when nothing is asked, what each choice gives,
// the options data without units offers, the remembered choice's damaged values, and the part
// taking the incoming units with its refinement and display sizes converted.
#include "core/ZVMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/solids/ZVUnitsMismatch.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace {

// Each test sets the units of the fixture's part, has a canned answer wait where the dialog would
// be, and calls the part. The count of questions is checked next to the result, so a call that
// gives the right number but asks needlessly still fails.
class ZVPartDocImportScaleTest : public ZVPartTestFixture {
protected:
    void TearDown() override {
        // The runner is set through a static call and its lambda holds this fixture's address. An
        // empty runner is put in its place before the fixture goes, so a question in a later test
        // cannot reach a dead object.
        ZVUnitsMismatch::SetRunner({});
        ZVPartTestFixture::TearDown();
    }
    // Answers the dialog with `answer`; counts the questions.
    void Answer(std::optional<ZVUnitsMismatchAnswer> answer) {
        // `answer` is captured by value because it is a parameter and is gone when this method
        // returns, while the runner is called later.
        ZVUnitsMismatch::SetRunner([this, answer](const ZVUnitsMismatchRequest& r) {
            ++asked;
            last = r;
            return answer;
        });
    }
    int asked = 0;
    ZVUnitsMismatchRequest last;
};

ZVUnitsMismatchAnswer Option(int option, double factor = 1.0, bool convert = true) {
    ZVUnitsMismatchAnswer a;
    a.option = option;
    a.factor = factor;
    a.convertRefinement = convert;
    return a;
}

}  // namespace

TEST_F(ZVPartDocImportScaleTest, EachChoiceGivesItsResultAndFactor) {
    ZVDatabase& db = *doc.GetDatabase();
    ASSERT_EQ(db.SetUnits(ZVMath::kMillimetre), 0);
    struct Case {
        const char* what;
        int units;
        double scale;
        std::optional<ZVUnitsMismatchAnswer> answer;
        int result;
        double factor;
        int asked;
    };
    // The results seen here are 0 for data taken as it is, 2 for data to be multiplied by the
    // factor, 3 for data left unscaled although the units differ or are missing, and -1 for no
    // import. An inch into a millimetre part gives 2 with 25.4. An answer that cannot be used
    // counts like a cancelled one.
    const Case cases[] = {
        {"mm into mm", ZVMath::kMillimetre, 1.0, Option(1), 0, 1.0, 0},
        {"inch, scaled exactly", ZVMath::kInch, 1.0, Option(1), 2, 25.4, 1},
        {"inch, unscaled", ZVMath::kInch, 1.0, Option(2), 3, 1.0, 1},
        {"inch, by a factor", ZVMath::kInch, 1.0, Option(3, 4.0), 2, 4.0, 1},
        {"inch, a factor out of range", ZVMath::kInch, 1.0, Option(3, 1e-9), -1, 1.0, 1},
        {"inch, cancelled", ZVMath::kInch, 1.0, std::nullopt, -1, 1.0, 1},
        {"no units, option 1 cannot be chosen", -1, 1.0, Option(1), -1, 1.0, 1},
        {"no units, unscaled", -1, 1.0, Option(2), 3, 1.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked = 0;
        Answer(c.answer);
        // No case expects -7, so a call that leaves the factor unwritten fails. Even the -1
        // results must set it to 1.
        double factor = -7;
        EXPECT_EQ(doc.GetImportScaleFactor(c.units, c.scale, factor), c.result);
        EXPECT_DOUBLE_EQ(factor, c.factor);
        EXPECT_EQ(asked, c.asked);
        // None of these choices touches the part's own units; only option 0, tested further down,
        // changes them.
        EXPECT_EQ(db.GetUnits(), ZVMath::kMillimetre);
    }

    // Custom units ask only when the scales differ.
    ASSERT_EQ(doc.Set(149, 2.0), 0);
    asked = 0;
    Answer(Option(2));
    double factor = 0;
    EXPECT_EQ(doc.GetImportScaleFactor(9, 2.0, factor), 0);
    EXPECT_EQ(asked, 0);
    // The part's scale is 2 and the data's is 3, so the question is put, and option 2 gives the
    // unscaled result.
    EXPECT_EQ(doc.GetImportScaleFactor(9, 3.0, factor), 3);
    EXPECT_EQ(asked, 1);

    // While message boxes are suppressed nothing is asked and the data comes in unscaled.
    ZVSuppressErrors quiet;
    // The runner still answers option 2, which would give 3 for inches. The 0 and the unchanged
    // count show that it was not called.
    EXPECT_EQ(doc.GetImportScaleFactor(ZVMath::kInch, 1.0, factor), 0);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(asked, 1);
}

TEST_F(ZVPartDocImportScaleTest, ThePartTakesTheIncomingUnitsWithTheRoundedConversion) {
    for (const bool convert : {true, false}) {
        SCOPED_TRACE(convert ? "converted" : "kept");
        // The first round leaves the part in millimetres. Without going back to inches, the second
        // round would find equal units and ask nothing.
        ASSERT_EQ(doc.Set(147, int(ZVMath::kInch)), 0);
        doc.SetSurfaceDev(0.04);
        ASSERT_EQ(doc.Set(151, 2.0), 0);
        Answer(Option(0, 1.0, convert));
        double factor = 0;
        EXPECT_EQ(doc.GetImportScaleFactor(ZVMath::kMillimetre, 1.0, factor), 0);
        // The part changes its units to those of the data, so the geometry itself needs no scaling
        // and the result is 0.
        EXPECT_EQ(factor, 1.0);
        EXPECT_EQ(doc.GetDatabase()->GetUnits(), ZVMath::kMillimetre);
        double vectors = 0;
        ASSERT_EQ(doc.Get(151, vectors), 0);
        // With conversion 0.04 becomes 0.04 * 25 = 1.0, where the exact 25.4 would give 1.016. The
        // value set as 151 goes from 2 to 50 in the same way.
        EXPECT_DOUBLE_EQ(doc.GetSurfaceDev(), convert ? 1.0 : 0.04) << "25 times, the rounded factor";
        EXPECT_DOUBLE_EQ(vectors, convert ? 50.0 : 2.0);
    }
}

TEST_F(ZVPartDocImportScaleTest, TheRememberedChoiceOffersOnlyWhatCanBeChosen) {
    ZVUnitsMismatchRequest withUnits, withoutUnits, restricted;
    withoutUnits.incomingUnits = -1;
    restricted.restricted = true;
    struct Case {
        int storedOption;
        double storedFactor;
        const ZVUnitsMismatchRequest* request;
        int option;
        double factor;
    };
    // A stored option that the request does not offer falls back to 2: options 0 and 1 when the
    // data has no units, 1 and 3 when the request is restricted, and 7 or -1 for any request. A
    // stored factor that is far too small or too large, here 1e-9 and 1e11, falls back to 1,
    // independently of the option.
    const Case cases[] = {
        {1, 3.0, &withUnits, 1, 3.0},    {0, 3.0, &withoutUnits, 2, 3.0}, {1, 3.0, &withoutUnits, 2, 3.0},
        {3, 3.0, &withoutUnits, 3, 3.0}, {3, 3.0, &restricted, 2, 3.0},   {1, 3.0, &restricted, 2, 3.0},
        {7, 1e-9, &withUnits, 2, 1.0},   {-1, 1e11, &withUnits, 2, 1.0},
    };
    for (const Case& c : cases) {
        ZVWinApp::PutSetting("Misc", "UnitsMismatchOption", c.storedOption, 0);
        ZVWinApp::PutSetting("Misc", "UnitsMismatchScale", c.storedFactor, 1.0);
        const ZVUnitsMismatchAnswer a = ZVUnitsMismatch::Remembered(*c.request);
        EXPECT_EQ(std::make_tuple(a.option, a.factor), std::make_tuple(c.option, c.factor))
            << "stored " << c.storedOption << ", " << c.storedFactor;
    }
    EXPECT_EQ(ZVUnitsMismatch::UnitNameId(1), 2545u);
    EXPECT_EQ(ZVUnitsMismatch::UnitNameId(9), 2553u);
    // Unit 7 does not follow the run from 2545 for unit 1 to 2553 for unit 9, which would give
    // 2551. It has a name of its own elsewhere.
    EXPECT_EQ(ZVUnitsMismatch::UnitNameId(7), 977u);
}
