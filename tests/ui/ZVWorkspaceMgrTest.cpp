/*
 * Saves workspaces from a main frame, changes the frame, opens them again and checks what came
 * back: toolbars, bar visibility, classic mode and design files. No real documents are involved:
 * the fixture's hooks hand the manager the list in open when it saves and catch in reopened what
 * it asks to open. Files that a save would not produce are written byte by byte, to show which are
 * refused and that a refusal leaves the frame as it was. The last test runs the menu commands with
 * a scripted file chooser.
 */
#include "tests/ui/ZVFrameFixture.h"

#include "tests/support/ZVFifoGuard.h"
#include "ui/bars/ZVToolBarManager.h"
#include "ui/ZVWorkspaceMgr.h"

#include <QDataStream>
#include <QDockWidget>
#include <QFile>
#include <QToolBar>

#include <sys/stat.h>

namespace {

using Ids = std::vector<unsigned>;

class ZVWorkspaceMgrTest : public ZVFrameFixture {
protected:
    ZVWorkspaceMgrTest() {
        frame->show();
        // Both hooks read and write the members at the time of the call, so reopened stays empty
        // until an opening gets as far as the design files.
        frame->Workspaces().SetDocumentHooks(
            [this] { return open; },
            [this](const std::vector<ZVWorkspaceMgr::DesignFile>& files) { reopened = files; });
    }
    QString Path(const char* name) const { return QString::fromStdString(dir / name); }
    // A file that cannot be opened gives the same empty array as an empty file.
    QByteArray Bytes(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Returns void because ASSERT_TRUE needs it; a failure ends only this helper, not the calling
    // test. The bytes are on disk on return, since QFile closes in its destructor.
    void Write(const QString& path, const QByteArray& bytes) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A workspace made the way the manager writes one, with toolbars of our choosing.
    QByteArray Handmade(const QByteArray& toolbars) const {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Pinned so the encoding does not change with the Qt the tests run on.
        out.setVersion(QDataStream::Qt_6_0);
        // Field order and integer widths are the format. QDataStream puts a length before a
        // QByteArray, so toolbars can hold anything without shifting the fields after it: "not a
        // toolbar state" takes 4 + 19 bytes.
        out << quint32(0x5A565753) << quint32(1) << frame->saveGeometry() << toolbars << frame->saveState()
            << false << quint32(0);
        return bytes;
    }

    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    // Must stay below frame, since members are initialised in declaration order.
    ZVToolBarManager& bars = frame->ToolBars();
    std::vector<ZVWorkspaceMgr::DesignFile> open = {{"/parts/gear.zvd", 2}};
    std::vector<ZVWorkspaceMgr::DesignFile> reopened;
};

TEST_F(ZVWorkspaceMgrTest, SavedChangedAndOpenedAgainIsRestored) {
    bars.AddButton(*bars.Toolbars().at(0), 43113);
    // One bar is saved hidden and shown later, while the docking window is saved visible and
    // hidden later, so restoring is checked in both directions.
    frame->SettingsBar()->hide();
    ASSERT_TRUE(frame->Workspaces().Save(Path("a.wsp")));

    bars.RemoveCommandButtons(43113);
    bars.RenameToolbar(*bars.Toolbars().at(1), "Changed");
    frame->SettingsBar()->show();
    frame->DockingWindow()->hide();
    ASSERT_TRUE(frame->Workspaces().Open(Path("a.wsp")));
    // The added button returns at the end, where it stood when saved, although it was removed from
    // the toolbars in between.
    EXPECT_EQ(bars.Buttons(*bars.Toolbars().at(0)), (Ids{57600, 57601, 57603, 43113}));
    EXPECT_EQ(bars.Toolbars().at(1)->windowTitle(), "View");
    EXPECT_FALSE(frame->SettingsBar()->isVisible());
    EXPECT_TRUE(frame->DockingWindow()->isVisible());
    EXPECT_EQ(reopened, open);
    EXPECT_EQ(frame->Workspaces().Recent().value(0), Path("a.wsp"));
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(ZVWorkspaceMgrTest, ClassicModeComesBackWithTheWorkspace) {
    frame->SetClassicMode(true);
    ASSERT_TRUE(frame->Workspaces().Save(Path("classic.wsp")));
    // Switched off after saving, so the mode and its stored setting can only come back through
    // Open.
    frame->SetClassicMode(false);
    ASSERT_TRUE(frame->Workspaces().Open(Path("classic.wsp")));
    EXPECT_TRUE(frame->InClassicMode());
    EXPECT_TRUE(host.settings->GetBool("Misc", "ClassicMode", false));
}

TEST_F(ZVWorkspaceMgrTest, SavingOverAFileReplacesIt) {
    Write(Path("over.wsp"), QByteArray(100000, 'x'));
    ASSERT_TRUE(frame->Workspaces().Save(Path("over.wsp")));
    const QByteArray saved = Bytes(Path("over.wsp"));
    EXPECT_LT(saved.size(), 100000);
    // A single x may occur in valid data, so a run of 64 is searched for as a trace of the old
    // content.
    EXPECT_FALSE(saved.contains(QByteArray(64, 'x')));
    EXPECT_TRUE(frame->Workspaces().Open(Path("over.wsp")));
}

TEST_F(ZVWorkspaceMgrTest, ToolbarAboveTheCustomizableIdsIsDropped) {
    QByteArray toolbars;
    QDataStream out(&toolbars, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    // After the header comes the number of toolbars, 2, then for each its id, title, button count
    // and button ids.
    out << quint32(0x5A56544D) << quint32(1) << quint32(2);
    out << quint32(59396) << QString("Standard") << quint32(1) << quint32(57602);
    out << quint32(59424) << QString("Beyond") << quint32(1) << quint32(57600);
    Write(Path("ids.wsp"), Handmade(toolbars));
    ASSERT_TRUE(frame->Workspaces().Open(Path("ids.wsp")));
    // The file as a whole is accepted: the known toolbar takes its one button from it, the other
    // entry is skipped, and the frame still has five toolbars.
    EXPECT_EQ(bars.Toolbars().size(), 5u);
    EXPECT_EQ(bars.Buttons(*bars.Toolbars().at(0)), (Ids{57602}));
    for (QToolBar* bar : bars.Toolbars()) EXPECT_NE(bar->windowTitle(), "Beyond");
}

TEST_F(ZVWorkspaceMgrTest, BadFilesAreRefusedWholeAndChangeNothing) {
    ASSERT_TRUE(frame->Workspaces().Save(Path("good.wsp")));
    const QByteArray good = Bytes(Path("good.wsp"));
    // Cut short and overlong copies of a valid file: the reader must notice missing bytes as well
    // as bytes left over.
    Write(Path("truncated.wsp"), good.left(good.size() - 5));
    Write(Path("longer.wsp"), good + "more");
    Write(Path("handmade.wsp"), "[Workspace]\nToolbars=Standard\n");
    Write(Path("badbars.wsp"), Handmade("not a toolbar state"));
    Write(Path("locked.wsp"), good);
    ASSERT_EQ(::chmod((dir / "locked.wsp").c_str(), 0), 0);
    // Tells whether mode 0 really keeps this process out; root can still open the file.
    const bool root = QFile(Path("locked.wsp")).open(QIODevice::ReadOnly);
    const ZVFifoGuard fifo(Path("fifo.wsp").toStdString());
    ASSERT_TRUE(fifo.Made());

    // The frame now differs from good.wsp, so even a partly applied file would show in the
    // comparisons below.
    bars.AddButton(*bars.Toolbars().at(0), 43730);
    frame->SettingsBar()->hide();
    const Ids before = bars.Buttons(*bars.Toolbars().at(0));
    const QByteArray state = frame->saveState();
    // Emptied so that front() below is the message of the first case, missing.wsp.
    boxes->Clear();
    const struct {
        const char* file;
        const char* says;  // the start of the message
    } cases[] = {
        {"missing.wsp", "The workspace "},
        {"truncated.wsp", ""},
        {"longer.wsp", ""},
        {"handmade.wsp", ""},
        {"badbars.wsp", ""},
        {"fifo.wsp", "The workspace "},  // never waited on
        {"locked.wsp", "The workspace "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (std::string(c.file) == "locked.wsp" && root) continue;  // root reads anything
        const std::size_t shown = boxes->Shown().size();
        EXPECT_FALSE(frame->Workspaces().Open(Path(c.file)));
        ASSERT_EQ(boxes->Shown().size(), shown + 1);
        // Searching backwards from position 0 is a starts-with test; an empty prefix accepts any
        // message.
        EXPECT_EQ(boxes->Shown().back().text.rfind(c.says, 0), 0u) << boxes->Shown().back().text;
        EXPECT_EQ(bars.Buttons(*bars.Toolbars().at(0)), before);
        EXPECT_EQ(frame->saveState(), state);
        EXPECT_TRUE(reopened.empty());
    }
    EXPECT_EQ(boxes->Shown().front().text,
              "The workspace " + Path("missing.wsp").toStdString() + " does not exist.");
    EXPECT_FALSE(fifo.Released());
    // locked.wsp is the last case, so its message is at the back, unless it was skipped for root.
    if (!root) {
        EXPECT_EQ(boxes->Shown().back().text,
                  "The workspace " + Path("locked.wsp").toStdString() + " cannot be read.");
    }
}

TEST_F(ZVWorkspaceMgrTest, CommandsAskForFilesAndSaveNowUsesTheCurrentOne) {
    QString answer = Path("chosen.wsp");
    int asked = 0;
    // Captures by reference, so changing answer below redirects the next command that asks.
    frame->Workspaces().SetFileChooser([&](bool) {
        ++asked;
        return answer;
    });
    Run(*frame, ZVWorkspaceMgr::kSaveNow);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(answer)) << "no current workspace: nothing to save without asking";
    Run(*frame, ZVWorkspaceMgr::kSave);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(answer));
    // The save before made chosen.wsp current, so nothing is asked this time.
    Run(*frame, ZVWorkspaceMgr::kSaveNow);
    EXPECT_EQ(asked, 1);
    answer = Path("second.wsp");
    Run(*frame, ZVWorkspaceMgr::kSaveAs);
    EXPECT_EQ(frame->Workspaces().Recent(), (QStringList{Path("second.wsp"), Path("chosen.wsp")}));
    // Recent files are listed newest first, so offset 1 is chosen.wsp, and opening it makes it
    // current again.
    Run(*frame, ZVWorkspaceMgr::kFirstRecent + 1);
    EXPECT_EQ(frame->Workspaces().Current(), Path("chosen.wsp"));
    // An empty answer stands for a cancelled chooser, which must leave the current workspace
    // alone.
    answer.clear();
    Run(*frame, ZVWorkspaceMgr::kOpen);
    EXPECT_EQ(frame->Workspaces().Current(), Path("chosen.wsp")) << "cancelled";
}

}  // namespace
