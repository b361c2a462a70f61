// zolven-view: shows the default part of a design file in a window of its own.
//
//   zolven-view PART.zvd [--mode N] [--screenshot FILE.png]
//
// The part is drawn through the graphics view window: OpenGL, or the software back end's picture
// when the settings choose it (Misc\GraphicsType 2), with the world triad at the lower left, the
// construction-plane triad at the upper right and a default light that follows the camera. With
// --screenshot the window is grabbed after its first paint into FILE.png and the program ends.
#include "base/ZVBeforeExit.h"
#include "app/startup/ZVApplication.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "tools/common/ZVToolCommandLine.h"
#include "ui/CHoopsView.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

const char* kUsage =
    "usage: zolven-view PART.zvd [--mode N] [--screenshot FILE.png]\n"
    "  Shows the default part of a design file in a window.\n"
    "  --mode N               render mode 0-9 (default 1)\n"
    "  --screenshot FILE.png  grab the window after its first paint into FILE.png and exit\n";

struct Arguments {
    std::string file;
    int mode = 1;
    std::string screenshot;
};

std::optional<int> Parse(int argc, char** argv, Arguments& a)
{
    ZVToolCommandLine line("zolven-view", kUsage);
    if (!line.Parse(argc, argv, 1, {{"--mode", 1}, {"--screenshot", 1}})) return line.Finish();
    if (line.Words().size() != 1) return line.Wrong("give one design file");
    a.file = line.Words()[0];
    if (line.Has("--mode")) {
        const std::string m = line.Value("--mode");
        char* end = nullptr;
        const long v = std::strtol(m.c_str(), &end, 10);
        if (m.empty() || *end || v < 0 || v > 9) return line.Wrong("--mode takes a render mode from 0 to 9, not " + m);
        a.mode = static_cast<int>(v);
    }
    a.screenshot = line.Value("--screenshot");
    return std::nullopt;
}

ZVGPoint Normalised(double x, double y, double z)
{
    const double l = std::sqrt(x * x + y * y + z * z);
    return l > 0 ? ZVGPoint::FromDoubles(x / l, y / l, z / l) : ZVGPoint{0, 0, 1};
}

// The direction the camera looks from (towards the viewer) and its up vector: a view from the
// front right above, so that the part's levels stand apart.
const ZVGPoint kFrom = Normalised(1, -1.4, 1.6);
const ZVGPoint kUp{0, 0, 1};

}  // namespace

int main(int argc, char** argv)
{
    const ZVBeforeExit::Guard stopWorkers;  // the hidden-line workers stop before the exit
    Arguments args;
    if (const std::optional<int> status = Parse(argc, argv, args)) return *status;
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);

    ZVStartupOptions options;
    options.messageBoxes = std::make_unique<ZVHeadlessMessageBoxes>();
    ZVApplication app(std::move(options));
    if (!app.InitInstance()) {
        std::fprintf(stderr, "zolven-view: start-up stopped\n");
        return 1;
    }
    auto opened = ZVDesignFileDoc::OnOpenDocument(args.file, false);
    if (!opened) {
        std::fprintf(stderr, "zolven-view: %s\n", opened.error().message.c_str());
        return 1;
    }
    ZVDesignFileDoc& file = **opened;
    ZVPartDoc* part = file.OpenDefaultPart();
    if (!part && !file.GetPartsList().empty()) {
        auto first = file.OnOpenPart(file.GetPartsList().front());
        if (first) part = *first;
    }
    if (!part) {
        std::fprintf(stderr, "zolven-view: %s holds no part that opens\n", args.file.c_str());
        return 1;
    }

    // The part draws into the model segment of its display model, which the view's scene includes.
    HBaseModel model;
    part->SetDisplayModel(&model);
    {
        ZVGOpenSegment open(ZVDisplayDB::Get(), static_cast<ZVGKey>(model.GetModelKey()));
        part->GetDatabase()->AddToHDB(false);
    }

    CHoopsView window;
    window.setWindowTitle(QString::fromStdString("zolven-view: " + file.GetTitle()));
    window.resize(640, 480);
    window.SetDocument(part);
    auto made = std::make_unique<HBaseView>(&model, reinterpret_cast<ZVWindowId>(&window));
    HBaseView& view = *made;
    if (view.GetViewKey() == 0) {
        std::fprintf(stderr, "zolven-view: the graphics system made no window\n");
        return 1;
    }
    view.Init(true, false);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        // The part's colours on white, the lines black where the part gives none.
        ZVGOpenSegment open(db, view.GetViewKey());
        db.SetColor("window = white, lines = black, edges = black, markers = black, faces = R=0.75 G=0.75 B=0.8");
        // The named colour 65 (the cursor's, and the triads' labels) is white for the program's
        // dark windows: black here, on white.
        std::vector<ZVGRgb> map = CHoopsView::PartColorMap(*part);
        map.at(65) = ZVGRgb{0, 0, 0};
        db.SetColorMap(map);
        db.SetMarkerSymbol("x");
    }
    {
        // Looking from the front right above, then fitted round the part.
        ZVGOpenSegment open(db, view.GetSceneKey());
        ZVGCamera camera;
        camera.target = {0, 0, 0};
        camera.position = kFrom * 10.0f;
        camera.up = kUp;
        db.SetCamera(camera);
    }
    view.SetRenderMode(args.mode);
    view.FitWorld();
    // The triads turn with the camera, the default light follows it.
    view.Update(true, true);
    window.SetHView(std::move(made));

    int status = 0;
    // Outlive the handlers below, which run while the window is shown.
    const QString path = QString::fromStdString(args.screenshot);
    bool taken = false;
    if (!args.screenshot.empty()) {
        window.SetPaintedHandler([&] {
            if (taken) return;
            taken = true;
            // After the paint has finished: the grab paints again into its own framebuffer.
            QTimer::singleShot(0, &qt, [&] {
                const QImage picture = window.GrabPicture();
                if (picture.isNull() || !picture.save(path)) {
                    std::fprintf(stderr, "zolven-view: the screenshot %s could not be written\n", args.screenshot.c_str());
                    status = 1;
                } else {
                    std::printf("wrote %s (%dx%d, %s)\n", args.screenshot.c_str(), picture.width(),
                                picture.height(), window.IsOpenGL() ? "OpenGL" : "software");
                }
                qt.quit();
            });
        });
        QTimer::singleShot(30000, &qt, [&] {
            std::fprintf(stderr, "zolven-view: the window was not painted within 30 seconds\n");
            status = 1;
            qt.quit();
        });
    }
    window.show();
    const int ran = qt.exec();
    window.SetHView(nullptr);
    part->SetDisplayModel(nullptr);
    return status ? status : ran;
}
