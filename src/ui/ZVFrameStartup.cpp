#include "ui/ZVFrameStartup.h"

#include "app/frame/ZVMacroMenus.h"
#include "app/startup/ZVApplication.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/controls/ZVDrawItem.h"
#include "dialog/controls/ZVImageLists.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "dialog/controls/ZVTBWellButton.h"
#include "dialog/options/ZVLangSelect.h"
#include "extension/ZVXRegistry.h"
#include "ui/CAboutDlg.h"
#include "ui/ZVEscapeQuestion.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZVQtMessageBoxes.h"
#include "ui/ZVScreenInfo.h"
#include "ui/ZVWorkspaceMgr.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QSplashScreen>
#include <QTimer>
#include <QFileInfo>

ZVFrameStartup::ZVFrameStartup(ZVApplication& app, ZVQtMessageBoxes* boxes) : app_(app), boxes_(boxes) {
    using Step = ZVApplication::Step;
    app.AddToStep(Step::ShowSplash, [this] { return ShowSplash(); });
    // With several languages and none chosen, the user picks one before any text is loaded.
    app.AddToStep(Step::FindProgramFolder, [] {
        if (ZVNamedFolders* folders = ZVWinApp::Folders()) folders->SetLanguageChooser(&ZVLangSelect::Choose);
        return true;
    });
    // The extension interface: the registry and the built-in module, then "Startup"/"Autoload".
    ZVExtensionStartup::AddSteps(app);
    app.AddToStep(Step::ReadInterfaceSettings, [] {
        ZVScreenInfo::Read();
        return true;
    });
    app.AddToStep(Step::CreateInterfaceFonts, [] {
        ZVInterfaceFonts::Create();
        // The samples' pens follow the fonts; the toolbars' pickers are known before any toolbar.
        CreateDrawItemPens();
        RegisterAttributePickers();
        ZVTBWellButton::Register();
        return true;
    });
    app.AddToStep(Step::CreateImageLists, [] {
        ZVImageLists::Create();
        return true;
    });
    app.AddToStep(Step::LoadProfileSettings, [this] {
        recent_.ReadList();
        return true;
    });
    app.AddToStep(Step::CreateMainFrame, [this] { return CreateFrame(); });
    app.AddToStep(Step::RegisterShellFileTypes, [this] {
        // Files dropped on the window open as files opened by their path do.
        if (frame_) frame_->setAcceptDrops(true);
        return true;
    });
    app.AddToStep(Step::ReadKeymap, [this] {
        // The file the program looks for when none was named may well not be there: the default
        // keys then hold without a word.
        const bool named = !ZVWinApp::GetSetting("Startup", "Keymap", std::string()).empty();
        if (frame_) frame_->LoadKeymap(app_.KeymapFile(), named);
        return true;
    });
    app.AddToStep(Step::OpenWorkspace, [this] { return RestoreBars(); });
    app.AddToStep(Step::RestoreWindowPlacement, [this] { return RestorePlacement(); });
    app.AddToStep(Step::ShowMainWindow, [this] { return ShowFrame(); });
    // The start-up macros, in order, through the main window's macro runner; a macro that fails
    // is told by the interpreter and the next one runs all the same.
    app.AddToStep(Step::RunStartupMacros, [this] {
        if (ZVMacroMenus* macros = frame_ ? frame_->MacroMenus() : nullptr)
            for (const std::string& path : app_.StartupMacros()) (void)macros->RunMacro(path);
        return true;
    });
}

ZVFrameStartup::~ZVFrameStartup() {
    CloseSplash();
    // The window goes first: it shows the list and the images.
    frame_.reset();
    ZVImageLists::Release();
}

QPixmap ZVFrameStartup::SplashPicture(const QString& name) {
    QPixmap picture(480, 270);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 270);
    sky.setColorAt(0, QColor(28, 52, 84));
    sky.setColorAt(1, QColor(70, 112, 150));
    painter.fillRect(picture.rect(), sky);
    // A machined block in outline: the program's emblem.
    painter.setPen(QPen(QColor(230, 236, 242), 3));
    const QPolygonF front({{60, 170}, {160, 170}, {160, 100}, {60, 100}});
    painter.drawPolygon(front);
    painter.drawPolygon(QPolygonF({{60, 100}, {100, 70}, {200, 70}, {160, 100}}));
    painter.drawPolygon(QPolygonF({{160, 170}, {200, 140}, {200, 70}, {160, 100}}));
    painter.drawEllipse(QPointF(110, 135), 18, 18);
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(220, 80, 250, 50), Qt::AlignLeft | Qt::AlignVCenter, "ZOLVEN");
    font.setPixelSize(13);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(220, 130, 250, 30), Qt::AlignLeft | Qt::AlignVCenter, name);
    return picture;
}

QIcon ZVFrameStartup::ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 64.0, size / 64.0);
        QLinearGradient sky(0, 0, 0, 64);
        sky.setColorAt(0, QColor(28, 52, 84));
        sky.setColorAt(1, QColor(70, 112, 150));
        painter.setPen(Qt::NoPen);
        painter.setBrush(sky);
        painter.drawRoundedRect(QRectF(1, 1, 62, 62), 10, 10);
        // The block of the splash, drawn heavier at small sizes so that it still reads.
        painter.setPen(
            QPen(QColor(230, 236, 242), size < 32 ? 5 : 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(QPolygonF({{10, 54}, {38, 54}, {38, 26}, {10, 26}}));
        painter.drawPolygon(QPolygonF({{10, 26}, {24, 12}, {52, 12}, {38, 26}}));
        painter.drawPolygon(QPolygonF({{38, 54}, {52, 40}, {52, 12}, {38, 26}}));
        if (size >= 24) painter.drawEllipse(QPointF(24, 40), 6, 6);
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

QString ZVFrameStartup::SplashText() {
    return CAboutDlg::VersionText();
}

bool ZVFrameStartup::ShowSplash() {
    // Every window of the program carries its own icon, and the desktop finds its entry.
    QGuiApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("zolven"));
    splash_ = new QSplashScreen(SplashPicture(SplashText()));
    splash_->setAttribute(Qt::WA_DeleteOnClose);
    splash_->show();
    QTimer::singleShot(kSplashMilliseconds, splash_, [this] { CloseSplash(); });
    if (boxes_) boxes_->SetBeforeFirstBox([this] { CloseSplash(); });
    return true;
}

void ZVFrameStartup::CloseSplash() {
    if (splash_) splash_->close();
    splash_ = nullptr;
}

bool ZVFrameStartup::CreateFrame() {
    frame_ = std::make_unique<ZVMainFrame>();
    frame_->SetRecentFiles(&recent_);
    if (!frame_->Create()) {
        frame_.reset();
        return false;
    }
    ZVEscapeQuestion::Install(frame_.get());  // Escape in the window stops a long operation
    return true;
}

bool ZVFrameStartup::RestoreBars() {
    // The workspace file comes first when there is one; the saved bar state otherwise. Damaged state
    // leaves the bars as they were built; start-up goes on either way. A workspace file that is not
    // there (the default one before it was ever saved) is passed over without a message.
    if (!frame_) return true;
    const QString workspace = QString::fromStdString(app_.WorkspaceFile());
    if (!workspace.isEmpty() && QFileInfo::exists(workspace) && frame_->Workspaces().Open(workspace))
        return true;
    // A failure is reported as a command's would be, and start-up goes on with the placement.
    (void)frame_->Core().ExceptionFrame([this] { (void)frame_->RestoreBarState(); });
    return true;
}

bool ZVFrameStartup::RestorePlacement() {
    if (frame_) placed_ = frame_->RestorePlacement();
    return true;
}

bool ZVFrameStartup::ShowFrame() {
    if (!frame_) return false;
    // Printing from the shell shows no window.
    const ZVCommandLine::Action action = app_.CommandLine().action;
    if (action == ZVCommandLine::Action::Print || action == ZVCommandLine::Action::PrintTo) {
        CloseSplash();
        return true;
    }
    const bool maximised = placed_ && frame_->windowState().testFlag(Qt::WindowMaximized);
    if (placed_)
        frame_->show();
    else
        frame_->showNormal();
    CloseSplash();
    // A window manager may map a window that was maximised before it first showed at its normal
    // size: once the window is on the screen it is asked for the maximised state again.
    if (maximised)
        QTimer::singleShot(0, frame_.get(), [frame = frame_.get()] {
            if (frame->windowState().testFlag(Qt::WindowMaximized) && frame->isVisible()) {
                frame->setWindowState(frame->windowState() & ~Qt::WindowMaximized);
                frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
            }
        });
    return true;
}
