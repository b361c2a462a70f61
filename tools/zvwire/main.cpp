// Builds a small part of wireframe entities on two levels (lines, arcs, circles, points, polylines,
// an ellipse, a spline and a NURBS curve), draws it through the display layer into a PNG, and writes
// its macro export, so that the display and the export of the wireframe entities can be checked by eye.
//   zvwire [output folder]     writes zvwire.png and zvwire.zml there
#include "app/startup/ZVHeadlessHost.h"
#include "display/ZVDisplayDB.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "core/curves/ZVConicMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "entities/document/database/ZVRegisterEntityTypes.h"
#include "core/ZVMath.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"
#include "tools/common/ZVToolCommandLine.h"
#include "tools/common/ZVToolFolder.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: zvwire [FOLDER]\n"
    "  Builds a small part of wireframe entities and writes zvwire.png (the part drawn) and\n"
    "  zvwire.zml (its macro export) into FOLDER (made when missing; the current folder when none).\n";

const double PI = ZVMath::PI;

// Width and style both default to 255, so a caller that wants only a style must still spell out
// the width, as the centre line does with Colour(4, 255, 3).
ZVEntityAttrib Colour(unsigned char colour, unsigned char width = 255, unsigned char style = 255) {
    ZVEntityAttrib a;
    a.basic.colour = colour;
    a.basic.width = width;
    a.basic.style = style;
    return a;
}

// Shift within the plane z = 0. Arcs and the ellipse are described around their own origin and
// this matrix carries them to their place, so At(5, 3) centres a circle on the middle hole.
ZVMatrix At(double x, double y) {
    ZVMatrix m;
    m.Translate(ZVCoord(x, y, 0));
    return m;
}

// A plate outline with rounded corners, holes and their centre points on level 1; a cut line, a
// slot polyline and a closed hexagon on level 2.
void BuildPart(ZVPartDoc& doc, ZVLevel* outline, ZVLevel* details) {
    ZVStore& store = doc.GetGDoc();
    auto add = [](ZVLevel* level, ZVEntity* e) { level->add_entity(e); };
    const double w = 10, h = 6, r = 1;
    const ZVEntityAttrib edge = Colour(0, 2);
    // The four sides run counterclockwise and stop r short of each corner to leave room for the
    // arcs: the bottom goes from (1, 0) to (9, 0), the right side from (10, 1) to (10, 5).
    add(outline, store.create<ZVLine>(nullptr, edge, r, 0, 0, w - r, 0, 0));
    add(outline, store.create<ZVLine>(nullptr, edge, w, r, 0, w, h - r, 0));
    add(outline, store.create<ZVLine>(nullptr, edge, w - r, h, 0, r, h, 0));
    add(outline, store.create<ZVLine>(nullptr, edge, 0, h - r, 0, 0, r, 0));
    // Each row holds centre x, centre y and start angle; the sweep is a quarter turn for all four.
    // The first arc has centre (9, 1) and starts at -90 degrees, so it leaves (9, 0), where the
    // bottom line ends, and arrives at (10, 1), where the right side begins. Changing w, h or r
    // keeps the outline joined, since lines and arcs are derived from the same values.
    const double corners[4][3] = {{w - r, r, -PI / 2}, {w - r, h - r, 0}, {r, h - r, PI / 2}, {r, r, PI}};
    for (const auto& c : corners)
        add(outline, store.create<ZVArc>(nullptr, edge, At(c[0], c[1]), r, c[2], PI / 2));
    // Centre x, centre y and radius. The holes do not follow w and h, so a plate of another size
    // needs new numbers here.
    const double holes[3][3] = {{2.5, 3, 0.8}, {5, 3, 1.2}, {7.5, 3, 0.8}};
    for (const auto& c : holes) {
        // Start and sweep are both 0 here, which is how a full circle is asked for, unlike the
        // corner arcs with their quarter sweep.
        add(outline, store.create<ZVArc>(nullptr, Colour(2), At(c[0], c[1]), c[2], 0.0, 0.0));
        add(outline, store.create<ZVPoint>(nullptr, Colour(2), ZVCoord(c[0], c[1], 0)));
    }

    // Runs through the three hole centres at y = 3 and sticks out 1 beyond the plate on both
    // sides, from x = -1 to x = 11. The camera field in main has to leave room for these ends.
    add(details, store.create<ZVLine>(nullptr, Colour(4, 255, 3), -1, 3, 0, w + 1, 3, 0));  // centre line
    const std::vector<ZVCoord> slot = {ZVCoord(1.5, 0.8, 0), ZVCoord(4, 0.8, 0), ZVCoord(4.5, 1.4, 0),
                                       ZVCoord(5.5, 1.4, 0), ZVCoord(6, 0.8, 0), ZVCoord(8.5, 0.8, 0)};
    add(details, store.create<ZVPolyline>(nullptr, Colour(1), slot, false, false));
    std::vector<ZVCoord> hexagon;
    // Six corners 60 degrees apart around (5, 5), the first at (5.7, 5). The start point is not
    // repeated at the end, because the polyline below is created with its first flag true, where
    // the open slot passes false.
    for (int i = 0; i < 6; ++i)
        hexagon.emplace_back(5 + 0.7 * std::cos(PI / 3 * i), 5 + 0.7 * std::sin(PI / 3 * i), 0);
    add(details, store.create<ZVPolyline>(nullptr, Colour(5), hexagon, true, false));
    // Shares its centre with the middle hole but has radius 2.2 against 1.2. It starts at 30
    // degrees and sweeps 120, so it ends at 150 degrees, symmetric about x = 5.
    add(details, store.create<ZVArc>(nullptr, Colour(3), At(5, 3), 2.2, PI / 6, 2 * PI / 3));
}

// Below the plate: an ellipse, a cubic spline through five nodes and a NURBS curve through fit points.
void AddFreeformCurves(ZVPartDoc& doc, ZVLevel* level) {
    ZVStore& store = doc.GetGDoc();
    g_array<double> ellipse;
    // The ellipse is generated around the origin into the array; the At(1.5, -0.8) matrix on the
    // entity then moves it below the plate.
    ZVConicMath::GenEllipse(0, 1.2, 0.5, ZVCoord(0, 0, 0), ellipse);
    level->add_entity(store.create<ZVConic>(nullptr, Colour(6), At(1.5, -0.8), ZVConic::Ellipse, 0.0, 1.0, ellipse));
    g_array<double> spline;
    const g_array<ZVCoord> nodes = {ZVCoord(3.3, -0.6, 0), ZVCoord(4, -1.3, 0), ZVCoord(5, -0.3, 0),
                                    ZVCoord(6, -1.2, 0), ZVCoord(6.7, -0.5, 0)};
    // A result of 0 means the coefficients were made. With any other result no spline is added,
    // and the entity count printed by main is one lower.
    if (ZVSpline::NodesToCoeffs(nodes, false, false, false, false, ZVCoord(), ZVCoord(), spline) == 0)
        level->add_entity(store.create<ZVSpline>(nullptr, Colour(7), false, false, spline));
    const g_array<ZVCoord> fits = {ZVCoord(7.2, -1.3, 0), ZVCoord(8, -0.4, 0), ZVCoord(9, -1.1, 0),
                                   ZVCoord(10, -0.3, 0), ZVCoord(10.6, -1.2, 0)};
    // This entity takes the fit points directly, with no coefficient step before it. They are
    // already in part coordinates, hence the default matrix.
    level->add_entity(store.create<ZVNURBSpline>(nullptr, Colour(3), ZVMatrix(), 3, false, false, fits));
}

// Writes each level ahead of its own entities, in the order of the list. False means that the file
// could not be opened, in which case nothing is exported.
bool WriteExport(const std::vector<ZVLevel*>& levels, const std::string& path) {
    ZVStdioFile file;
    if (!file.Open(path).ok()) return false;
    for (ZVLevel* level : levels) {
        level->Export(&file, 0, 0);
        for (ZVEntity* e : level->entities()) e->Export(&file, 0, 0);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ZVToolCommandLine line("zvwire", kUsage);
    // When Parse returns false the run ends here, with the exit code that Finish supplies.
    if (!line.Parse(argc, argv, 1, {})) return line.Finish();
    if (line.Words().size() > 1) return line.Wrong("only one output folder can be given");
    const std::string folder = line.Words().empty() ? "." : line.Words().front();
    // MakeFolder hands back a reason only on failure; an empty result means that work can go on.
    if (auto why = zv_tool::MakeFolder(folder)) {
        std::fprintf(stderr, "zvwire: %s\n", why->c_str());
        return 1;
    }
    // Lets the tool run without a display, while a platform already set by the user is kept. It
    // must come before the QGuiApplication, which picks its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to this count, so the variable has to live as long as app
    // does.
    int qtArgc = 1;  // the command line is ours, not Qt's
    QGuiApplication app(qtArgc, argv);
    const QString out = QString::fromLocal8Bit(folder);
    ZVHeadlessHost host;
    ZVRegisterEntityTypes();
    ZVWinApp::s_nExportPrecision = 4;

    ZVGraphicsDB& gdb = ZVDisplayDB::Get();
    {
        // The inner braces end the life of this object, and with it the open root segment, before
        // "/model" is opened further down.
        ZVGOpenSegment root(gdb, "/");
        std::vector<ZVGRgb> map(75, ZVGRgb{0, 0, 0});
        const ZVGRgb palette[] = {{0.1f, 0.1f, 0.1f}, {0.2f, 0.6f, 0.2f}, {0.85f, 0.15f, 0.15f}, {0.2f, 0.3f, 0.9f},
                                  {0.5f, 0.5f, 0.5f}, {0.7f, 0.2f, 0.8f}, {0.1f, 0.6f, 0.7f},   {0.9f, 0.5f, 0.1f}};
        // The eight colours repeat over the first 64 entries, so entry 13 equals entry 5; entries
        // 64 to 74 stay black.
        for (int i = 0; i < 64; ++i) map[i] = palette[i % 8];
        gdb.SetColorMap(map);
        gdb.SetColor("window = white, lines = black, markers = black");
        gdb.SetMarkerSymbol("x");
        gdb.SetMarkerSize(0.8f);
    }

    ZVPartDoc doc;
    ZVDatabase* db = doc.GetDatabase();
    ZVStore& store = doc.GetGDoc();
    ZVLevel* outline = store.create<ZVLevel>(nullptr, "Outline", 1, true, true, true);
    ZVLevel* details = store.create<ZVLevel>(nullptr, "Details", 2, true, true, true);
    db->AddLevel(outline);
    db->AddLevel(details);
    BuildPart(doc, outline, details);
    AddFreeformCurves(doc, details);

    // The key is kept because the picture writer needs it to find what to draw. AddToHDB has to
    // run between the open and the close, after the levels are filled.
    const long model = gdb.OpenSegment("/model");
    db->AddToHDB(false);
    gdb.CloseSegment();

    // Looks straight down the z axis at the flat part. A field of 13 by 9.5 around (5, 2.6) covers
    // x from -1.5 to 11.5 and y from -2.15 to 7.35, enough for the centre line and the curves
    // below the plate.
    ZVGCamera camera;
    camera.position = {5, 2.6, 20};
    camera.target = {5, 2.6, 0};
    camera.up = {0, 1, 0};
    camera.fieldWidth = 13;
    camera.fieldHeight = 9.5;
    const bool png = ZVGPictureWriter::WritePng(gdb, model, camera, 1040, 720, out + "/zvwire.png");
    // Runs even when the picture failed, so that the printed line reports on both outputs; the
    // exit code is 0 only if both succeeded.
    const bool zml = WriteExport({outline, details}, (out + "/zvwire.zml").toStdString());
    std::printf("%zu entities on %zu levels; png %s, export %s\n", outline->entities().size() + details->entities().size(),
                db->level_list_size(), png ? "written" : "FAILED", zml ? "written" : "FAILED");
    return png && zml ? 0 : 1;
}
