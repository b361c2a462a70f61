#pragma once
// A part made by a test macro, open in a model frame of the main window on a real display: the
// design file, the part, the frame and the frame's first view, with the helpers the window tests
// share to draw, probe and photograph the view. OpenPart runs in a test's SetUp; CloseAll in its
// TearDown, after the test's own command is gone.
#include "app/commands/ZVDBController.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/views/ZVModelViewCore.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsErrorHandler.h"
#include "display/ZVGraphicsStartup.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVStandardViews.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "select/ZVSelectInput.h"
#include "services/ZVCallbackLists.h"
#include "tests/support/ZVQtTestApp.h"
#include "tests/support/ZVRunProgram.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"

#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>

class ZVPartWindowFixture : public ZVFrameFixture {
protected:
    // Makes the part with the test data macro `zml`, opens it as the document manager does (its
    // display, then its window) and fits the whole part into the first view, shrunk by `zoom`.
    void OpenPart(const std::string& zml, double zoom = 1.0) {
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        ZVSelectInput::Install();
        // Parts hold the database controller, as under the application.
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
        const std::string path = dir / "part.zvd";
        const ZVProgramOutcome made = RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_TEST_DATA "/" + zml + " --save " +
                                                                      path + " --picture " + (dir / "p.png"));
        ASSERT_EQ(made.status, 0) << made.output;
        OpenFile(path, zoom);
    }
    // Opens a design file as the document manager does (its default or first part, its display,
    // then its window) and fits the whole part into the first view, shrunk by `zoom`.
    void OpenFile(const std::string& path, double zoom = 1.0) {
        auto opened = ZVDesignFileDoc::OnOpenDocument(path, false);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        file = std::move(opened).value();
        part = file->OpenDefaultPart();
        if (!part && !file->GetPartsList().empty()) {
            auto first = file->OnOpenPart(file->GetPartsList().front());
            if (first.ok()) part = *first;
        }
        ASSERT_NE(part, nullptr);
        frame = MakeFrame();
        frame->resize(1100, 800);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ASSERT_TRUE(file->PostNewOpenInit(*part));
        model = ZVModelFrame::OpenPart(*frame->MdiArea(), *part, &frame->Core());
        ASSERT_NE(model, nullptr);
        frame->MdiArea()->setActiveSubWindow(model);
        ASSERT_EQ(frame->ActivePartDoc(), part);
        unsigned layout = 0;
        int width = 0;
        ZVModelView* v[4] = {};
        model->GetVPLayout(layout, v, width);
        view = v[0];
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->GetHView()->FitWorld());
        if (zoom != 1.0) view->Core()->ZoomPercent(zoom);
        Repaint();
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    }
    void CloseAll() {
        frame.reset();  // the part's windows go before the part
        file.reset();
        ZVPartDoc::SetDatabaseControllerClass(nullptr);
        ZVCallbackLists::DeregisterCallbacks();
        ZVStandardViews::Release();
        HBaseView::ResetStatics();
    }

    // Draws the view again and waits for the picture.
    void Repaint() {
        const int before = view->PaintsDrawn();
        view->GetHView()->Update(true, true);
        for (QWidget* surface : view->findChildren<QWidget*>()) surface->update();
        ASSERT_TRUE(ZVWaitFor([&] { return view->PaintsDrawn() > before; }));
    }
    // The view's pixel of a world point.
    QPoint Pixel(const ZVCoord& world) const {
        ZVCoord p = world;
        EXPECT_TRUE(view->Core()->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, p));
        return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
    }
    QImage Picture() { return view->GrabPicture().convertToFormat(QImage::Format_RGB32); }
    // The software renderer's picture of the view's camera.
    QImage Software(QSize size) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        ZVGSoftwareRenderer software(size.width(), size.height());
        const ZVGCamera camera = *db.Attributes(view->GetSceneKey())->camera;
        EXPECT_TRUE(software.Render(db, view->GetViewKey(), camera));
        return software.Image().convertToFormat(QImage::Format_RGB32);
    }
    static void Shot(const QImage& picture, const char* name) {
        EXPECT_TRUE(picture.save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/" + name));
    }

    std::unique_ptr<ZVDesignFileDoc> file;
    ZVPartDoc* part = nullptr;
    std::unique_ptr<ZVMainFrame> frame;
    ZVModelFrame* model = nullptr;  // owned by the main window's workspace
    ZVModelView* view = nullptr;
};
