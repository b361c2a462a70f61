#pragma once
// The start-up steps that need the screen, added to the application's steps: the splash window, the
// interface fonts, the image lists, the recent-file list, the main window and the files dropped on it, the
// bar state, the window's placement and showing it. The main window lives here from its step until shut-down.
#include "app/documents/ZVRecentFileList.h"

#include <QIcon>
#include <QPointer>
#include <QSplashScreen>

#include <memory>

class ZVApplication;
class ZVMainFrame;
class ZVQtMessageBoxes;

class ZVFrameStartup {
public:
    static constexpr int kSplashMilliseconds = 2500;

    // `boxes` (may be null) are the application's message boxes: the first one closes the splash.
    // Needs the QApplication; keep this object as long as `app` runs.
    ZVFrameStartup(ZVApplication& app, ZVQtMessageBoxes* boxes);
    ~ZVFrameStartup();

    ZVMainFrame* Frame() const { return frame_.get(); }
    // The recent-file list, read at the profile step and shown in the main window's File menu.
    ZVRecentFileList& RecentFiles() { return recent_; }
    QSplashScreen* Splash() const { return splash_; }
    // The splash picture: a drawing of our own with the product's full name.
    static QPixmap SplashPicture(const QString& name);
    // The program's icon, the emblem of the splash on its sky in the sizes desktops ask for; the
    // desktop entry's icon (zolven.svg) draws the same.
    static QIcon ProgramIcon();
    // The name and version the splash shows: the About box's version text, word for word.
    static QString SplashText();

private:
    bool ShowSplash();
    bool CreateFrame();
    bool RestoreBars();
    bool RestorePlacement();
    bool ShowFrame();
    void CloseSplash();

    ZVApplication& app_;
    ZVQtMessageBoxes* boxes_ = nullptr;
    QPointer<QSplashScreen> splash_;
    ZVRecentFileList recent_;
    std::unique_ptr<ZVMainFrame> frame_;
    bool placed_ = false;
};
