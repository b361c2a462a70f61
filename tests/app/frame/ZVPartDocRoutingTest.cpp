// The part document's side of the frame: part pointers that never dangle, the controllers that
// extension modules register, application buttons, and the application queries.
#include "app/startup/ZVAppQueries.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "entities/document/ZVController.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
// Every test gets its own frame. It receives the commands that application buttons post, and it
// supplies the active part that an empty part pointer takes when used.
class ZVPartDocRouting : public ZVHeadlessFixture {
protected:
    ZVHeadlessFrame frame;
};

// A controller that shows which of several was reached: its command appends its name to the
// caller's log, and one window message is answered with 7. It keeps a reference to the log, so the
// log must outlive it.
class Named : public ZVController {
public:
    Named(std::vector<std::string>& log, std::string name, unsigned id) {
        // The name is captured by value because the parameter ends with the constructor, while the
        // log is captured by reference so that the test sees the entries.
        OnCommand(id, [&log, name](unsigned) { log.push_back(name); });
    }
    bool OnWndMsg(unsigned message, std::uintptr_t, std::intptr_t, std::intptr_t* result) override {
        // Returning false says the message was not handled, which is what the document passes back
        // for 0x0202.
        if (message != 0x0201) return false;
        if (result) *result = 7;
        return true;
    }
};
}  // namespace

// A command that waits holds its part through a part pointer: when the part is destroyed under
// it, the pointer is empty, never dangling.
TEST_F(ZVPartDocRouting, PartPointersAreEmptiedWhenTheirDocumentGoes) {
    auto doc = std::make_unique<ZVPartDoc>();
    ZVPartDocPtr held(doc.get());
    ZVPartDocPtr copy = held;
    ZVPartDocPtr moved;
    // Assigning a raw pointer must register the pointer with the document just as construction and
    // copying do, giving three in all.
    moved = doc.get();
    EXPECT_EQ(doc->RegisteredPartPtrs(), 3u);
    {
        // The inner scope ends this pointer's life, and the count must fall back from 4 to 3.
        ZVPartDocPtr gone(doc.get());
        EXPECT_EQ(doc->RegisteredPartPtrs(), 4u);
    }
    EXPECT_EQ(doc->RegisteredPartPtrs(), 3u);
    doc.reset();
    EXPECT_FALSE(held);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(moved);
    EXPECT_EQ(held.operator->(), nullptr);  // no active part to take
    // An empty pointer takes the active part document when used.
    ZVPartDoc active;
    frame.SetActivePartDoc(&active);
    // The count is taken after the frame has its active part, so the frame's own hold is not
    // mistaken for the new one.
    const std::size_t before = active.RegisteredPartPtrs();  // the frame's own hold on its part
    // Using the empty pointer binds it to the active part, which adds one registration.
    EXPECT_EQ(held.operator->(), &active);
    EXPECT_EQ(active.RegisteredPartPtrs(), before + 1);
    // The part is a local object, so the frame must let go of it before it is destroyed.
    frame.SetActivePartDoc(nullptr);
}

TEST_F(ZVPartDocRouting, ControllerClassesRouteInTheOrderOfRegistration) {
    std::vector<std::string> log;
    // The factories run when a document is constructed, so they have to be registered before the
    // document below. The first two share the command 60000 to show which one wins.
    ZVPartDoc::AddControllerClass("first", [&] { return std::make_unique<Named>(log, "first", 60000); });
    ZVPartDoc::AddControllerClass("second", [&] { return std::make_unique<Named>(log, "second", 60000); });
    ZVPartDoc::AddControllerClass("third", [&] { return std::make_unique<Named>(log, "third", 60001); });
    // A factory may return null; it adds no controller, so four registrations give three
    // controllers.
    ZVPartDoc::AddControllerClass("none", [] { return std::unique_ptr<ZVController>(); });
    {
        ZVPartDoc doc;
        ASSERT_EQ(doc.GetControllers().size(), 3u);
        EXPECT_EQ(doc.GetControllers()[0]->GetPartDoc(), &doc);
        // The first controller takes 60000 and routing stops there, which is why "second" is
        // missing from the log.
        EXPECT_TRUE(doc.OnCmdMsg(60000, ZVCmdCode::Command, nullptr));
        EXPECT_TRUE(doc.OnCmdMsg(60001, ZVCmdCode::Command, nullptr));
        EXPECT_FALSE(doc.OnCmdMsg(60002, ZVCmdCode::Command, nullptr));
        // Asking for the state of a handled command enables it without running it, so the log
        // gains no entry.
        ZVCmdUI ui;
        EXPECT_TRUE(doc.OnCmdMsg(60000, ZVCmdCode::UpdateUI, &ui));
        EXPECT_TRUE(ui.enabled);
        std::intptr_t result = 0;
        EXPECT_TRUE(doc.OnWndMsg(0x0201, 0, 0, &result));
        EXPECT_EQ(result, 7);
        EXPECT_FALSE(doc.OnWndMsg(0x0202, 0, 0, &result));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    // Registrations are shared by all documents and outlive this test. Left in place, they would
    // give later documents controllers that refer to a destroyed log.
    for (const char* name : {"first", "second", "third", "none"}) ZVPartDoc::RemoveControllerClass(name);
    ZVPartDoc later;
    EXPECT_TRUE(later.GetControllers().empty());
}

TEST_F(ZVPartDocRouting, AppButtonsPostTheirCommandToTheFrame) {
    ZVPartDoc doc;
    // The button id carries an offset of 256, so 256 + 43548 must be queued as the command 43548.
    doc.OnAppButton(256 + 43548);
    ASSERT_EQ(frame.Core().Queue().Size(), 1u);
    ZVInputQueue queue = frame.Core().Queue();
    const ZVQueuedInput item = queue.Take();
    EXPECT_EQ(item.kind, ZVQueuedInput::Kind::Command);
    EXPECT_EQ(item.id, 43548u);
    EXPECT_EQ(item.step, 0);
}

TEST_F(ZVPartDocRouting, PlainLocationsAreBadUnlessDimensionsMayBeFree) {
    ZVPartDoc doc;
    ZVStore& store = doc.GetGDoc();
    ZVLocation* plain = store.create<ZVLocation>(ZVCoord(1, 2, 3), nullptr, nullptr);
    ZVEntityLoc* associative = store.create<ZVEntityLoc>();
    // A null location is bad before any mode has been set.
    EXPECT_TRUE(ZVAppQueries::IsBadLocation(nullptr));
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        ZVWinApp::SetDimAssociativity(mode, false, false);
        // Only mode 2 accepts a plain location; the associative one is accepted in all three
        // modes.
        EXPECT_EQ(ZVAppQueries::IsBadLocation(plain), mode != 2);
        EXPECT_FALSE(ZVAppQueries::IsBadLocation(associative));
    }
    EXPECT_FALSE(ZVAppQueries::ArePartsOpen());  // no design files
}
