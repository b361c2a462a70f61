// The report of a failed modeller operation: collected while errors are suppressed, never shown for
// 99999, and with a document the blamed faces drawn on top while the box is open. With it the scopes
// that block the user's interrupt and the spinner of long operations.
#include "entities/object/ZVErrorMessage.h"

#include <string>
#include <vector>

#include "display/HBaseModel.h"
#include "modeller/ZVInterruptChecker.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/ZVModellerInterrupt.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "services/ZVProgressSink.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWaitMessage.h"
#include "tests/support/ZVPartFixture.h"

namespace {

// The failure carries its own operation name, which a test can tell apart from a name passed to
// ErrorMessage.
ZVModellerOutcome Failure(int number = ZVModellerOutcome::kNotDone) {
    return ZVModellerOutcome::Failed(number, "api_subtract", "the modeller finished without a result");
}

class ZVErrorMessageTest : public ZVPartTestFixture {
protected:
    void TearDown() override {
        // Collected errors are reached through static functions and outlive the scope that
        // gathered them, so they would otherwise show up in the next test.
        ZVSuppressErrors::ClearErrors();
        ZVPartTestFixture::TearDown();
    }
};

TEST_F(ZVErrorMessageTest, SuccessShowsAndCollectsNothing) {
    ErrorMessage(ZVModellerOutcome(), "api_subtract", &doc);
    {
        // Repeated under suppression because a success must not enter the collected list either.
        ZVSuppressErrors suppress;
        ErrorMessage(ZVModellerOutcome(), "api_subtract", &doc);
    }
    EXPECT_TRUE(boxes->Shown().empty());
    std::vector<std::string> all;
    ZVSuppressErrors::GetAll(all);
    EXPECT_TRUE(all.empty());
}

TEST_F(ZVErrorMessageTest, NestedSuppressionCollectsOnceUntilBothScopesEnd) {
    {
        ZVSuppressErrors outer;
        {
            ZVSuppressErrors inner;
            // A scope built with false neither lifts the suppression around it nor takes a level
            // away when it ends. If it did, its end and that of the inner scope would use up both
            // levels, and the check after the block would fail.
            ZVSuppressErrors notSuppressing(false);
            ErrorMessage(Failure(), "api_make_cuboid", &doc);
        }
        EXPECT_TRUE(ZVSuppressErrors::ErrorsAreSuppressed()) << "the outer scope still suppresses";
    }
    EXPECT_FALSE(ZVSuppressErrors::ErrorsAreSuppressed());
    EXPECT_TRUE(boxes->Shown().empty());
    std::string last = "untouched";
    EXPECT_EQ(ZVSuppressErrors::GetLast(last), ZVModellerOutcome::kNotDone);
    // The name given to ErrorMessage replaces the failure's own "api_subtract".
    EXPECT_EQ(last, "api_make_cuboid\nthe modeller finished without a result");
    std::vector<std::string> all{"before"};
    ZVSuppressErrors::GetAll(all);
    EXPECT_EQ(all, (std::vector<std::string>{"before", last})) << "appended, and collected once";
    ZVSuppressErrors::ClearErrors();
    // With nothing collected, GetLast returns 0 and leaves the string alone, so a caller must look
    // at the number before using the text.
    last = "kept";
    EXPECT_EQ(ZVSuppressErrors::GetLast(last), 0);
    EXPECT_EQ(last, "kept");
}

TEST_F(ZVErrorMessageTest, NumberNotShownIsCollectedButNeverShown) {
    ErrorMessage(Failure(ZVModellerOutcome::kNotShown), "api_subtract", &doc);
    EXPECT_TRUE(boxes->Shown().empty());
    {
        ZVSuppressErrors suppress;
        ErrorMessage(Failure(ZVModellerOutcome::kNotShown), "api_subtract", &doc);
    }
    // Suppression does not filter this number out: it can still be read after the scope has ended.
    EXPECT_EQ(ZVSuppressErrors::LastError(), ZVModellerOutcome::kNotShown);
}

TEST_F(ZVErrorMessageTest, TwoBlamedFacesAreDrawnOnTopWhileTheBoxIsOpen) {
    HBaseModel model;
    doc.SetDisplayModel(&model);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
    ASSERT_TRUE(box.ok());
    const ZVModellerOutcome blamed =
        Failure().WithFaulty({ZVModellerBodyKeys::Get(*box, ZVSubShapeKind::kFace, 1),
                              ZVModellerBodyKeys::Get(*box, ZVSubShapeKind::kFace, 2)});

    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const long modelKey = model.GetModelKey();
    // The children of the model before the failure; whatever is new while the box is open must be
    // the highlight.
    const std::vector<ZVGKey> before = db.Children(modelKey);
    std::vector<ZVGKey> during;
    // Runs while the box is open, the only time the highlight can be seen. An ASSERT in here
    // leaves just this lambda, so the size of the list is checked again after the call.
    host.onBox = [&](const ZVMessageBoxRequest&) {
        for (ZVGKey key : db.Children(modelKey))
            if (std::find(before.begin(), before.end(), key) == before.end()) during.push_back(key);
        ASSERT_EQ(during.size(), 1u);
        const ZVGAttributes& a = *db.Attributes(during[0]);
        EXPECT_EQ(a.color[zvg::kFaces], ZVGColorValue::Index(66));
        EXPECT_EQ(a.color[zvg::kLines], ZVGColorValue::Index(66));
        int shells = 0;
        for (const ZVGContent& c : db.ShowContents(during[0], "geometry"))
            shells += c.type == "shell" ? 1 : 0;
        EXPECT_EQ(shells, 2) << "one shell a face";
    };
    ErrorMessage(blamed, "api_subtract", &doc);
    // The callback refers to locals of this test, so it is removed before they go.
    host.onBox = nullptr;
    ASSERT_EQ(boxes->Shown().size(), 1u);
    const std::string& text = boxes->Shown()[0].text;
    // The document adds a line that names the kind of each blamed shape, here two faces.
    const std::string tail = "\n\n" + ZVWinApp::FormatString(3050, {"face", "face"});
    EXPECT_EQ(text, "api_subtract\nthe modeller finished without a result" + tail);
    EXPECT_EQ(boxes->Shown()[0].type & ZVMB::IconMask, ZVMB::IconError);
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(db.KindOf(during[0]), ZVGKeyKind::None) << "the highlight goes when the box closes";
    // The model is local while the document belongs to the fixture, so the document must let go of
    // it first.
    doc.SetDisplayModel(nullptr);
}

TEST_F(ZVErrorMessageTest, WithoutADocumentTheBoxIsPlain) {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 1, 1, 1);
    ASSERT_TRUE(box.ok());
    // The outcome blames an edge, but without a document no line about it is added. The null name
    // makes the text fall back to the outcome's own.
    ErrorMessage(Failure().WithFaulty({ZVModellerBodyKeys::Get(*box, ZVSubShapeKind::kEdge, 1)}), nullptr,
                 nullptr);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, "api_subtract\nthe modeller finished without a result")
        << "the outcome's own name, no extra line";
}

TEST(ZVModellerInterruptTest, EscapeInsideABlockIsAskedOnlyAfterIt) {
    int asked = 0;
    // The installed question counts its calls and answers yes, so a false result below means that
    // it was not asked. Install returns the former question, which is put back at the end.
    const ZVInterruptChecker::Question former = ZVInterruptChecker::Install([&](const char*) {
        ++asked;
        return true;
    });
    {
        ZVBlockAcisUserInterrupt block;
        { ZVBlockAcisUserInterrupt nested; }
        // The nested scope has already ended, and its end must not lift the outer block.
        EXPECT_FALSE(CanInterruptAcis());
        EXPECT_FALSE(CheckAcisInterrupt("api_facet_entity"));
        EXPECT_EQ(asked, 0) << "nothing is asked inside the scope";
    }
    EXPECT_TRUE(CanInterruptAcis());
    EXPECT_TRUE(CheckAcisInterrupt("api_facet_entity"));
    EXPECT_EQ(asked, 1);
    (void)ZVInterruptChecker::Install(former);
}

// Keeps the activity texts shown.
class ActivitySink : public ZVProgressSink {
public:
    void Start(std::string_view, unsigned, unsigned, unsigned) override {}
    void SetPos(unsigned) override {}
    void StepIt() override {}
    void End() override {}
    // Copied into a string, since the view need not outlive the call.
    void ActivityChanged(std::string_view text) override { shown.emplace_back(text); }
    std::vector<std::string> shown;
};

TEST(ZVModellerInterruptTest, TheSpinnerTurnsOnThe51stAnd102ndCall) {
    ActivitySink sink;
    ZVProgressSink* former = ZVProgressSink::Install(&sink);
    {
        ZVWaitMessage wait("Meshing");
        // Drops anything announced when the wait message began, so that only spinner texts are
        // counted.
        sink.shown.clear();
        for (int call = 1; call <= 50; ++call) (void)CheckAcisInterruptWithSpinner("api_facet_entity");
        EXPECT_TRUE(sink.shown.empty());
        (void)CheckAcisInterruptWithSpinner("api_facet_entity");
        ASSERT_EQ(sink.shown.size(), 1u);
        // The text changes once in 51 calls: call 51 gave the first change, and call 102 gives the
        // second.
        for (int call = 52; call <= 102; ++call) (void)CheckAcisInterruptWithSpinner("api_facet_entity");
        ASSERT_EQ(sink.shown.size(), 2u);
        EXPECT_EQ(sink.shown[0].substr(0, 8), "Meshing ");
        EXPECT_EQ(sink.shown[1].size(), sink.shown[0].size());
        EXPECT_NE(sink.shown[0].back(), sink.shown[1].back()) << "the next character of the cycle";
        // The stored text ends in two blanks, while the shown one has the spinner character at its
        // end.
        EXPECT_EQ(ZVWaitMessage::Activity(), "Meshing  ") << "the stored text is not changed";
    }
    (void)ZVProgressSink::Install(former);
}

}  // namespace
