// zolven-view: shows the default part of a design file in a window of its own.
//
//   zolven-view PART.zvd [--mode N] [--screenshot FILE.png]
//
// The part is drawn through the graphics view window: OpenGL, or the software back end's picture
// when the settings choose it (Misc\GraphicsType 2), with the world triad at the lower left, the
// construction-plane triad at the upper right and a default light that follows the camera. With
// --screenshot the window is grabbed after its first paint into FILE.png and the program ends.
#include "app/ZVApplication.h"
#include "app/ZVDesignFileDoc.h"
#include "display/ZVDisplayDB.h"
#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVWinApp.h"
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

// One triad: the three axes as lines in red, green and blue, seen along the view's direction
// through a camera of its own.
void InsertTriad(ZVGraphicsDB& db, const char* name)
{
    ZVGOpenSegment open(db, name);
    db.SetColor("window = white");
    ZVGCamera c;
    c.target = {0, 0, 0};
    c.position = kFrom * 10.0f;
    c.up = kUp;
    c.fieldWidth = c.fieldHeight = 2.6f;
    db.SetCamera(c);
    db.SetWindow(-1, -0.5f, -1, -0.5f);  // placed by the view for its size
    db.SetWindowPattern("clear");
    const char* colours[3] = {"lines = red", "lines = green", "lines = blue"};
    for (int axis = 0; axis < 3; ++axis) {
        ZVGOpenSegment a(db, "");
        db.SetColor(colours[axis]);
        db.SetLineWeight(2);
        db.InsertLine(0, 0, 0, axis == 0, axis == 1, axis == 2);
    }
}

// What each render mode shows of the scene until the view object applies the full option sets:
// wireframe, hidden lines (faces in the window colour hide what lies behind them), and shaded
// faces with or without their edges.
void ApplyRenderMode(ZVGraphicsDB& db, int mode)
{
    switch (mode) {
    case 0:
    case 1: db.SetVisibility("faces = off, edges = on, lines = on, markers = on"); break;
    case 2:
    case 3:
    case 8:
        db.SetVisibility("faces = on, edges = on, lines = on, markers = on");
        db.SetColor("faces = white");
        db.SetRenderingOptions("lighting = off");
        break;
    case 4:
    case 6: db.SetVisibility("faces = on, edges = off, lines = on, markers = on"); break;
    default: db.SetVisibility("faces = on, edges = on, lines = on, markers = on"); break;
    }
}

}  // namespace

int main(int argc, char** argv)
{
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

    // The driver window, its scene, light and axis windows.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const bool software = ZVWinApp::GetSetting("Misc", "GraphicsType", 0) == 2;
    const std::string driver = software ? "/driver/msw/window0+0" : "/driver/opengl/window0+0";
    const ZVGKey view = db.CreateSegment(driver);
    ZVGKey scene = 0;
    ZVGCamera camera;
    {
        ZVGOpenSegment v(db, view);
        db.SetColor("window = white, lines = black, edges = black, markers = black, faces = R=0.75 G=0.75 B=0.8");
        std::vector<ZVGRgb> map(75, ZVGRgb{0, 0, 0});
        for (std::size_t i = 0; i < part->Record().palette.size() && i < map.size(); ++i) {
            const uint32_t c = part->Record().palette[i];
            map[i] = ZVGRgb{(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
        }
        db.SetColorMap(map);
        db.SetMarkerSymbol("x");
        {
            ZVGOpenSegment s(db, "scene");
            scene = s.Key();
            ApplyRenderMode(db, args.mode);
            part->GetDatabase()->AddToHDB(false);
        }
        // The camera fitted round the part.
        const std::optional<ZVGBox> box = db.Extents(scene);
        ZVGPoint centre{0, 0, 0};
        double radius = 1;
        if (box && !box->Empty()) {
            centre = box->Centre();
            const ZVGPoint size = box->Size();
            radius = std::max(1e-6, 0.5 * std::sqrt(double(size.x) * size.x + double(size.y) * size.y + double(size.z) * size.z));
        }
        camera.target = centre;
        camera.position = centre + kFrom * static_cast<float>(radius * 5);
        camera.up = kUp;
        camera.fieldWidth = camera.fieldHeight = static_cast<float>(radius * 2.1);
        db.SetCamera(camera);
        {
            // The default light comes from over the viewer's right shoulder, wherever the camera is.
            ZVGOpenSegment l(db, "lights");
            ZVGMatrix toView;
            camera.ViewMatrix(toView);
            const ZVGMatrix toWorld = toView.Inverse().value_or(ZVGMatrix());
            db.InsertDistantLight(toWorld.ApplyVector(ZVGPoint{0.2f, 0, 0.8f}));
        }
        InsertTriad(db, "axis");
        InsertTriad(db, "cplaxis");
    }

    CHoopsView window;
    window.setWindowTitle(QString::fromStdString("zolven-view: " + file.GetTitle()));
    window.resize(640, 480);
    window.SetView(view, scene, 0, 1);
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
                    std::printf("wrote %s (%dx%d)\n", args.screenshot.c_str(), picture.width(), picture.height());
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
    db.DeleteSegment(driver);
    return status ? status : ran;
}
