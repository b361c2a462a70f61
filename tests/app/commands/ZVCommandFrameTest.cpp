// Commands of a part's database controller in the main frame, driven over the frame's queue as
// the views, menus and the bar drive them: the chain of prompts and how a command leaves it, the
// restart protocol between a waiting command and the one chosen meanwhile, the undo step a
// command's changes form, and what an exception leaves behind.
#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/commands/ZVMask.h"
#include "entities/curves/ZVPoint.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
constexpr unsigned kDraw = 50101;      // full form: two prompts per point pair, changes the part
constexpr unsigned kMeasure = 50102;   // short form: one prompt, reads only
constexpr unsigned kStubborn = 50103;  // full form: its prompt ignores the cancel
constexpr unsigned kSolids = 50104;    // full form, may change solids, no prompt

// A prompt as the prompt functions work: the bar's state saved, the prompt and its buttons shown,
// a wait, the state put back. 0 with the field's text when accepted, else the ending event.
Events Ask(ZVMainFrameCore& f, const std::string& prompt, std::string* field = nullptr,
           bool ignoreCancel = false) {
    f.PushState();
    struct Pop {
        ZVMainFrameCore& f;
        ~Pop() { f.PopState(); }
    } pop{f};
    f.SetPrompt(prompt);
    f.SetEditValue("");
    f.SetMenuText("Again|Done", 0x3 | 0x800 | 0x1000);
    for (;;) {
        const Events e = f.MessageLoop(false, false, false, 0, false);
        if (f.QuitRequested()) return EvClose;
        if (e == EvCancel && ignoreCancel) continue;
        if (e == EvAccept) {
            if (field) *field = f.GetEditValue();
            return EvNone;
        }
        if (e >= EvBackup && e <= EvDeactivate) return e;
    }
}

// What the test commands saw, shared by the controllers of every part.
struct Watch {
    std::vector<std::string> log;
    std::vector<ZVPartDoc*> ranIn;
    std::vector<std::string> names;  // the parts' names by document
    std::function<void()> solidsBody;
    std::string Name(ZVPartDoc* doc) const {
        for (std::size_t i = 0; i < ranIn.size(); ++i)
            if (ranIn[i] == doc) return names[i];
        return "?";
    }
};
Watch* g_watch = nullptr;

class TestController : public ZVDBController {
public:
    TestController() {
        OnCommand(kDraw, [this](unsigned id) { Draw(id); });
        OnCommand(kMeasure, [this](unsigned id) { Measure(id); });
        OnCommand(kStubborn, [this](unsigned id) {
            Run(id, Form::Full, Changes::Nothing, [this, id] {
                ZVMainFrameCore& f = *ZVMainFrameCore::Get();
                const Events e = Ask(f, "Stubborn", nullptr, true);
                g_watch->log.push_back("stubborn ended " + std::to_string(e));
                ZVCommandChain::Leave(f, id, e);
            });
        });
        OnCommand(kSolids, [this](unsigned id) {
            Run(id, Form::Full, Changes::Solids, [] {
                if (g_watch->solidsBody) g_watch->solidsBody();
            });
        });
    }

private:
    std::string Where() const { return g_watch->Name(GetPartDoc()); }

    // Places a point at the first prompt (an unfinished change) and completes the pair at the
    // second (one noted state), then starts again. A typed "throw" fails the command.
    void Draw(unsigned id) {
        Run(id, Form::Full, Changes::Model, [this, id] {
            ZVMainFrameCore& f = *ZVMainFrameCore::Get();
            g_watch->log.push_back("draw in " + Where() + " at step " + std::to_string(f.GetMessageCount()));
            ZVCommandChain chain;
            while (chain.Running()) {
                std::string typed;
                const Events e = Ask(f, chain.Step() == 1 ? "First point" : "Second point", &typed);
                if (typed == "throw") throw std::runtime_error("failed");
                if (e == EvNone) {
                    ZVPartDoc& doc = *GetPartDoc();
                    auto* p =
                        doc.GetGDoc().create<ZVPoint>(nullptr, ZVEntityAttrib{}, ZVCoord(chain.Step(), 0, 0));
                    doc.GetActiveLevel(true)->add_entity(p);
                }
                chain.Take(e);
                if (chain.Step() == 3) {
                    NoteState();
                    chain.GoTo(1);
                }
            }
            g_watch->log.push_back("draw left on " + std::to_string(chain.Last()));
            chain.Leave(f, id);
        });
    }

    void Measure(unsigned id) {
        Run(id, Form::Short, Changes::Nothing, [id] {
            ZVMainFrameCore& f = *ZVMainFrameCore::Get();
            g_watch->log.push_back(std::string("measure at step ") + std::to_string(f.GetMessageCount()) +
                                   (f.InMessageLoop() ? " nested" : ""));
            std::string typed;
            const Events e = Ask(f, "Measure", &typed);
            if (typed == "throw") throw std::runtime_error("failed");
            g_watch->log.push_back("measure ended " + std::to_string(e));
            ZVCommandChain::Leave(f, id, e);
        });
    }
};

class CommandFrame : public ZVHeadlessFixture {
protected:
    CommandFrame() {
        g_watch = &watch;
        ZVPartDoc::SetDatabaseControllerClass([] { return std::make_unique<TestController>(); });
        first = std::make_unique<ZVPartDoc>();
        second = std::make_unique<ZVPartDoc>();
        watch.ranIn = {first.get(), second.get()};
        watch.names = {"first", "second"};
        frame.SetActivePartDoc(first.get());
        // The standard routing reaches the active part, as the window's does.
        frame.SetRouter([this](unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
            ZVPartDoc* doc = frame.ActivePartDoc();
            return doc && doc->OnCmdMsg(id, code, ui);
        });
        host.texts = std::make_unique<ZVLanguageCatalog>();
        host.texts->Parse(
            "[texts]\n388 = The command stopped on an unexpected error.\n"
            "50101 = Draw points\\nDraw\n50102 = Measure\\nMeasure a distance\n");
    }
    ~CommandFrame() override {
        ZVPartDoc::SetDatabaseControllerClass(nullptr);
        g_watch = nullptr;
    }

    // The user types into the bar's field, as the bar widget does.
    static void Type(ZVMainFrameCore& f, const std::string& text) {
        static_cast<ZVBasicConvBar&>(f.ConvBar()).MutableState().fieldTexts[0] = text;
    }
    static std::size_t Entities(ZVPartDoc& doc) {
        std::size_t n = 0;
        for (ZVDatabaseIterator it(doc.GetDatabase()); it.valid() && it.second(); ++it) ++n;
        return n;
    }
    // Starts a command from a menu and runs the script until the queue is empty.
    void Start(unsigned id) {
        core.PostCommand(id, 0);
        core.DrainQueue();
    }
    std::vector<int> QueuedEvents() {
        std::vector<int> events;
        while (!core.Queue().Empty()) {
            ZVQueuedInput item = const_cast<ZVInputQueue&>(core.Queue()).Take();
            events.push_back(item.kind == ZVQueuedInput::Kind::Event ? item.code
                                                                     : -static_cast<int>(item.id));
        }
        return events;
    }

    Watch watch;
    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    std::unique_ptr<ZVPartDoc> first;
    std::unique_ptr<ZVPartDoc> second;
};
}  // namespace

// ---- the chain

TEST(ZVCommandChainTest, StepsForwardOnValuesBackOn13AndEndsOn14To17) {
    struct Case {
        std::vector<int> results;
        int step;
        int last;
    };
    const Case cases[] = {
        {{0}, 2, 0},          {{0, 0, 13}, 2, 13}, {{13}, 0, 13},  // back up from the first prompt ends the
                                                                   // chain
        {{0, 13, 13}, 0, 13}, {{1, 12}, 3, 12},  // menu buttons and accept are values to the chain
        {{0, 14}, 0, 14},     {{15}, 0, 15},       {{0, 0, 16}, 0, 16}, {{17}, 0, 17},
        {{14, 0}, 0, 14},  // an ended chain stays ended
        {{20}, 2, 20},
    };
    for (const Case& c : cases) {
        ZVCommandChain chain;
        for (int r : c.results) chain.Take(r);
        EXPECT_EQ(chain.Step(), c.step) << ::testing::PrintToString(c.results);
        EXPECT_EQ(chain.Last(), c.last) << ::testing::PrintToString(c.results);
    }
    EXPECT_EQ(ZVCommandChain().Last(), EvEscape);  // before any answer
}

TEST_F(CommandFrame, LeavingPassesOnEscapeAndCloseAndRestartsOnDocumentChange) {
    // A command ended by each event: 13 and 15 quietly, 14 and 16 the event again for an outer
    // loop, 17 the command again with the restart step. Negative: a re-posted command's id.
    const std::pair<int, std::vector<int>> cases[] = {
        {EvBackup, {}},       {EvEscape, {EvEscape}},   {EvCancel, {}},
        {EvClose, {EvClose}}, {EvDeactivate, {-50999}},
    };
    for (const auto& [ending, queued] : cases) {
        ZVCommandChain chain;
        chain.Take(ending);
        chain.Leave(core, 50999);
        EXPECT_EQ(QueuedEvents(), queued) << ending;
    }
    ZVCommandChain running;
    running.Take(0);
    running.Leave(core, 50999);  // a chain that still runs does not leave
    EXPECT_TRUE(core.Queue().Empty());
}

// ---- one undo step per completed change; the unfinished change rolled back

TEST_F(CommandFrame, CompletedChangesAreUndoStepsAndTheUnfinishedOneIsRolledBack) {
    // One pair completed, then a point of the next placed, then the command ends by each way out.
    struct Case {
        const char* name;
        std::function<void(ZVMainFrameCore&)> end;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"escape", [](ZVMainFrameCore& f) { f.PostEvent(EvEscape); }, 0},
        {"cancel", [](ZVMainFrameCore& f) { f.PostEvent(EvCancel); }, 0},
        {"back up twice", [](ZVMainFrameCore& f) { f.PostEvent(EvBackup), f.PostEvent(EvBackup); }, 0},
        {"exception", [](ZVMainFrameCore& f) { Type(f, "throw"), f.OnAccept(); }, 1},
    };
    for (const Case& c : cases) {
        ZVPartDoc doc;
        watch.ranIn.push_back(&doc);
        watch.names.push_back(c.name);
        frame.SetActivePartDoc(&doc);
        boxes->Clear();
        for (int i = 0; i < 3; ++i) frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvAccept); });
        frame.WhenWaiting(c.end);
        Start(kDraw);

        EXPECT_EQ(Entities(doc), 2u) << c.name;
        EXPECT_EQ(core.RunningCommands(), 0u) << c.name;
        EXPECT_FALSE(ZVWinApp::DBLocked()) << c.name;
        EXPECT_EQ(boxes->Shown().size(), c.boxes) << c.name;
        // Exactly one step: the completed pair.
        ASSERT_TRUE(doc.Undo()) << c.name;
        EXPECT_EQ(Entities(doc), 0u) << c.name;
        EXPECT_FALSE(doc.Undo()) << c.name;
        frame.SetActivePartDoc(first.get());
        watch.ranIn.pop_back();
        watch.names.pop_back();
    }
    EXPECT_EQ(boxes->Shown().size(), 1u);
}

TEST_F(CommandFrame, ACommandThatReturnsKeepsItsRestAndOneThatChangedNothingNotesNothing) {
    watch.solidsBody = [this] {
        auto* p = first->GetGDoc().create<ZVPoint>(nullptr, ZVEntityAttrib{}, ZVCoord(1, 2, 3));
        first->GetActiveLevel(true)->add_entity(p);
    };
    Start(kSolids);
    EXPECT_EQ(Entities(*first), 1u);
    EXPECT_TRUE(first->CanUndoRedo(true));
    ASSERT_TRUE(first->Undo());
    EXPECT_EQ(Entities(*first), 0u);
    EXPECT_FALSE(first->Undo());

    watch.solidsBody = [] {};
    Start(kSolids);
    EXPECT_TRUE(first->CanUndoRedo(false));  // the redo of the first run is still there: no new step
}

// ---- the restart protocol

TEST_F(CommandFrame, AFullFormCommandEndsTheWaitingOneWithCancelAndRunsWithStep3) {
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvAccept); });    // first point placed
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(kDraw, 0); });  // Draw chosen again
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvEscape); });
    Start(kDraw);
    EXPECT_EQ(watch.log, (std::vector<std::string>{"draw in first at step 3", "draw left on 15",
                                                   "draw in first at step 3", "draw left on 14"}));
    EXPECT_EQ(Entities(*first), 0u);  // the first run's unfinished point went with the cancel
    EXPECT_EQ(QueuedEvents(), std::vector<int>{});
    EXPECT_EQ(frame.Bar().Escapes(), 1);  // the escape passed on reached the idle bar
}

TEST_F(CommandFrame, AShortFormCommandRunsNestedAndLeavesThePromptAsItWas) {
    ZVMenuState before;
    std::string statusBefore;
    frame.WhenWaiting([&](ZVMainFrameCore& f) {
        Type(f, "12");
        before = f.ConvBar().State();
        statusBefore = f.StatusText();
        f.PostCommand(kMeasure, 0);
    });
    frame.WhenWaiting([&](ZVMainFrameCore& f) {
        EXPECT_EQ(f.ConvBar().State().prompt, "Measure");
        EXPECT_EQ(f.StatusText(), "Measure a distance");
        f.PostEvent(EvAccept);
    });
    frame.WhenWaiting([&](ZVMainFrameCore& f) {
        // Back at the draw command's prompt, with its buttons and the typed text.
        EXPECT_EQ(f.ConvBar().State(), before);
        EXPECT_EQ(f.StatusText(), statusBefore);
        f.PostEvent(EvAccept);
    });
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvCancel); });
    Start(kDraw);
    EXPECT_EQ(before.prompt, "First point");
    EXPECT_EQ(before.fieldTexts[0], "12");
    EXPECT_EQ(watch.log, (std::vector<std::string>{"draw in first at step 3", "measure at step 3 nested",
                                                   "measure ended 0", "draw left on 15"}));
}

TEST_F(CommandFrame, EscapeInANestedCommandEndsBoth) {
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(kMeasure, 0); });
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvEscape); });
    Start(kDraw);
    EXPECT_EQ(watch.log, (std::vector<std::string>{"draw in first at step 3", "measure at step 3 nested",
                                                   "measure ended 14", "draw left on 14"}));
    EXPECT_EQ(core.RunningCommands(), 0u);
    EXPECT_EQ(frame.Bar().Escapes(), 1);
    EXPECT_EQ(frame.Script().StepsLeft(), 0u);
}

TEST_F(CommandFrame, ADocumentChangeRestartsTheCommandInTheNewlyActivePart) {
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvAccept); });
    frame.WhenWaiting([this](ZVMainFrameCore& f) {
        frame.SetActivePartDoc(second.get());
        f.PostEvent(EvDeactivate);
    });
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvAccept), f.PostEvent(EvAccept); });
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvEscape); });
    Start(kDraw);
    EXPECT_EQ(watch.log, (std::vector<std::string>{"draw in first at step 3", "draw left on 17",
                                                   "draw in second at step 3", "draw left on 14"}));
    EXPECT_EQ(Entities(*first), 0u);
    EXPECT_EQ(Entities(*second), 2u);
}

TEST_F(CommandFrame, ACommandThatKeepsMeetingARunningLoopRunsNestedAtStep24) {
    // The waiting prompt never honours the cancel: the new command re-posts itself up to step 23,
    // then runs inside that loop.
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(kDraw, 0); });
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvEscape); });
    Start(kStubborn);
    EXPECT_EQ(watch.log,
              (std::vector<std::string>{"draw in first at step 24", "draw left on 14", "stubborn ended 14"}));
}

TEST_F(CommandFrame, AnExceptionLeavesBarStatusTextsAndTheDatabaseAsTheyWere) {
    ZVLanguageCatalog moduleTexts;
    ZVRes::SetCurrent(&moduleTexts);
    ZVMenuState before;
    std::size_t depth = 0;
    const ZVLanguageCatalog* texts = nullptr;
    unsigned long maskUsers = 0;
    std::size_t masks = 0;
    frame.WhenWaiting([&](ZVMainFrameCore& f) {
        before = f.ConvBar().State();
        depth = f.StatusDepth();
        texts = ZVRes::Current();
        maskUsers = ZVUserMask::GetRefCount();
        masks = ZVSystemMask::Depth();
        ZVUserMask::s_user_mask.AddColor(3);
        f.PostCommand(kMeasure, 0);
    });
    frame.WhenWaiting([](ZVMainFrameCore& f) {
        EXPECT_TRUE(ZVWinApp::DBLocked());  // the draw command's change scope is open
        Type(f, "throw");
        f.OnAccept();
    });
    frame.WhenWaiting([&](ZVMainFrameCore& f) {
        EXPECT_EQ(f.ConvBar().State(), before);
        EXPECT_EQ(f.StatusDepth(), depth);
        EXPECT_EQ(ZVRes::Current(), texts);
        EXPECT_EQ(ZVUserMask::GetRefCount(), maskUsers);
        EXPECT_EQ(ZVSystemMask::Depth(), masks);
        EXPECT_FALSE(ZVUserMask::s_user_mask.IsEmpty());
        f.PostEvent(EvEscape);
    });
    Start(kDraw);
    EXPECT_EQ(texts, host.texts.get());  // the draw command's own
    EXPECT_EQ(maskUsers, 1u);
    EXPECT_EQ(masks, 1u);
    EXPECT_EQ(ZVRes::Current(), &moduleTexts);
    ZVRes::SetCurrent(nullptr);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, "The command stopped on an unexpected error.");
    EXPECT_EQ(watch.log.back(), "draw left on 14");
    EXPECT_EQ(core.StatusDepth(), 1u);
    EXPECT_EQ(frame.Bar().SavedStates(), 0u);
    EXPECT_FALSE(ZVWinApp::DBLocked());
}

TEST_F(CommandFrame, TheLastCommandToEndClearsTheUserMaskUnlessItIsMaintained) {
    for (bool maintain : {false, true}) {
        ZVUserMask::s_bMaintain = maintain;
        std::vector<std::pair<unsigned long, std::size_t>> seen;  // mask users, system masks
        frame.WhenWaiting([&](ZVMainFrameCore& f) {
            seen.emplace_back(ZVUserMask::GetRefCount(), ZVSystemMask::Depth());
            ZVUserMask::s_user_mask.AddColor(3);  // the user edits the mask meanwhile
            f.PostCommand(kMeasure, 0);
        });
        frame.WhenWaiting([&](ZVMainFrameCore& f) {
            seen.emplace_back(ZVUserMask::GetRefCount(), ZVSystemMask::Depth());
            f.PostEvent(EvAccept);
        });
        frame.WhenWaiting([&](ZVMainFrameCore& f) {
            EXPECT_FALSE(ZVUserMask::s_user_mask.IsEmpty());  // the nested command kept it
            f.PostEvent(EvEscape);
        });
        Start(kDraw);
        EXPECT_EQ(seen, (std::vector<std::pair<unsigned long, std::size_t>>{{1, 1}, {2, 2}}));
        EXPECT_EQ(ZVUserMask::GetRefCount(), 0u);
        EXPECT_EQ(ZVSystemMask::Depth(), 0u);
        EXPECT_EQ(ZVUserMask::s_user_mask.IsEmpty(), !maintain) << maintain;
        ZVUserMask::s_user_mask.Clear();
    }
    ZVUserMask::s_bMaintain = false;
}

// ---- the solids check

TEST_F(CommandFrame, TheSolidsCheckRunsLastHoweverTheCommandEnds) {
    std::vector<std::string> calls;
    core.SetSolidsAbort([&](bool message) { calls.push_back(message ? "check" : "quiet roll-back"); });
    struct Case {
        const char* name;
        unsigned id;
        int step;
        std::function<void()> body;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"returns", kSolids, 3, [] {}, {"check"}},
        {"re-posts", kSolids, 0, [] {}, {"check"}},
        {"throws", kSolids, 3, [] { throw std::runtime_error("x"); }, {"quiet roll-back", "check"}},
        {"reports", kSolids, 3, [] { throw ZVReportableError("x"); }, {"quiet roll-back", "check"}},
        {"only reads", kMeasure, 3, [] {}, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        watch.solidsBody = c.body;
        if (c.id == kMeasure) frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvAccept); });
        EXPECT_TRUE(core.OnCommand(c.id, c.step)) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
        (void)QueuedEvents();  // the re-post is not followed here
    }
    EXPECT_EQ(frame.Script().StepsLeft(), 0u);
}
