// A workspace keeps the design files open in the program's main window and opens them again: saved
// with two files open, closed, opened, it shows each file's part in a window once more.
#include "tests/ui/ZVProgramFixture.h"

#include "ui/ZVWorkspaceMgr.h"

#include <QMdiSubWindow>

#include <filesystem>
#include <string>

namespace {

class ZVWorkspaceFilesWindowTest : public ZVProgramFixture {
protected:
    // True when a part window of the workspace shows `part`.
    bool Shown(const ZVPartDoc* part) const {
        for (QMdiSubWindow* w : window->MdiArea()->subWindowList())
            if (auto* frame = dynamic_cast<ZVPartFrame*>(w); frame && frame->GetPartDoc() == part) return true;
        return false;
    }
};

}  // namespace

TEST_F(ZVWorkspaceFilesWindowTest, AWorkspaceOpensAgainTheDesignFilesItWasSavedWith) {
    const std::string first = MakeBracket("first.zvd");
    const std::string second = dir / "second.zvd";
    std::filesystem::copy_file(first, second);
    // The new file the program starts with has no path: no workspace can open it again.
    for (const auto& started : Docs()->GetDesignFiles()) started->ClearAllModifiedFlags();
    ASSERT_TRUE(window->OpenDocumentFile(first));
    ASSERT_TRUE(window->OpenDocumentFile(second));
    const QString workspace = QString::fromStdString(dir / "two.wsp");
    ASSERT_TRUE(window->Workspaces().Save(workspace));

    ASSERT_TRUE(Docs()->CloseAllDocuments());
    ASSERT_TRUE(Docs()->GetDesignFiles().empty());
    ASSERT_TRUE(window->Workspaces().Open(workspace));
    EXPECT_EQ(Docs()->GetDesignFiles().size(), 2u);
    for (const std::string& path : {first, second}) {
        SCOPED_TRACE(path);
        ZVDesignFileDoc* file = OpenFile(path);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetOpenParts().size(), 1u);
        ZVPartDoc* part = file->GetOpenParts()[0];
        EXPECT_GT(Entities(*part), 0u);
        EXPECT_TRUE(Shown(part));
    }
}
