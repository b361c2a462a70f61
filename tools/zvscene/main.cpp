// Builds a sample scene in the graphics database and writes it as PNG, SVG and PDF, so that
// colours, line patterns and hidden surfaces can be checked by eye.
//   zvscene [output folder]
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGUtility.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"
#include "tools/common/ZVToolCommandLine.h"
#include "tools/common/ZVToolFolder.h"

#include <QGuiApplication>

#include <cstdio>
#include <string>

namespace {

// Fills a graphics database with one fixed scene and renders it through two cameras, an overall
// view in three formats and a perspective close-up. BuildScene does all the drawing into named
// segments, and main then looks up /scene and hands its key to the picture writers. The output
// folder and the Qt application must both be ready before anything is written. The exit status is
// 0 only when all four pictures succeeded.
constexpr const char* kUsage =
    "usage: zvscene [FOLDER]\n"
    "  Builds a sample graphics scene and writes it as zvscene.png, zvscene.svg, zvscene.pdf and\n"
    "  zvscene-detail.png into FOLDER (made when missing; the current folder when none).\n";

const char* const kPatterns[] = {"[- -", "[----", "[....", "[-.-.", "[-..-.."};

// Each ZVGOpenSegment keeps its segment open for the life of the object, so the braces decide the
// nesting: attributes and geometry go to the innermost open segment, and relative names are placed
// below it.
void BuildScene(ZVGraphicsDB& db)
{
    // Installed before the first segment is opened, so that errors made while building are printed
    // too.
    db.SetErrorHandler([](const ZVGErrorReport& r) {
        std::fprintf(stderr, "graphics error %d/%d in %s: %s\n", r.category, r.specific, r.function.c_str(),
                     r.messages.empty() ? "" : r.messages.front().c_str());
    });
    {
        ZVGOpenSegment root(db, "/");
        std::vector<ZVGRgb> map(75, ZVGRgb{0, 0, 0});
        const ZVGRgb palette[] = {{0.9f, 0.2f, 0.2f}, {0.2f, 0.7f, 0.2f}, {0.2f, 0.3f, 0.9f}, {0.9f, 0.7f, 0.1f},
                                  {0.6f, 0.2f, 0.8f}, {0.1f, 0.7f, 0.7f}, {0.5f, 0.5f, 0.5f}, {0.9f, 0.5f, 0.1f}};
        // Repeats the eight colours through entries 0 to 63, so entry 10 is palette[2], the blue.
        // The rows below pick from entries 0 to 7; entries not set here stay black.
        for (int i = 0; i < 64; ++i) map[i] = palette[i % 8];
        map[65] = {0.1f, 0.1f, 0.1f};
        db.SetColorMap(map);
        db.SetColor("window = white, lines = black, edges = black, markers = black, text = black");
    }
    // A symbol kept in the library and included several times.
    {
        // Lies outside /scene, the segment main draws, so it appears only where it is included.
        ZVGOpenSegment bolt(db, "?Include Library/Bolt");
        db.SetColor("faces = orange, edges = black");
        ZVGUtility::InsertBox(db, {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0.8f});
        db.InsertCircle({0.3f, 0, 0.8f}, {0, 0.3f, 0.8f}, {-0.3f, 0, 0.8f});
    }
    // Stays open to the end of the function, which puts everything below under /scene.
    ZVGOpenSegment scene(db, "/scene");
    {
        ZVGOpenSegment lights(db, "lights");
        db.InsertDistantLight({0.4f, -0.6f, 1.0f});
        db.InsertSpotLight({5, 5, 8}, {5, 5, 0}, 60, 30);
    }
    // Ten rows of cells; each row sets a line pattern and a colour that its cells inherit.
    for (int row = 0; row < 10; ++row) {
        ZVGOpenSegment r(db, "rows/row" + std::to_string(row));
        db.SetLinePattern(kPatterns[row % 5]);
        db.SetLineWeight(row % 3 + 1.0f);
        db.SetColorByIndex("faces", float(row % 8));
        db.TranslateObject(0, row, 0);
        for (int col = 0; col < 10; ++col) {
            ZVGOpenSegment cell(db, "cell" + std::to_string(col));
            // Adds to the row's own translation: cell 3 of row 2 lands at (3, 2, 0).
            db.TranslateObject(col, 0, 0);
            {
                ZVGOpenSegment box(db, "box");
                // Applies to columns 3 and 7. In row 2, column 3 takes entry 5 in place of the
                // row's entry 2.
                if (col % 4 == 3) db.SetColorByIndex("faces", float((row + col) % 8));  // own beats inherited
                ZVGUtility::InsertBox(db, {0.1f, 0.1f, 0}, {0.5f, 0.5f, 0.15f * (1 + (row + col) % 4)});
            }
            {
                ZVGOpenSegment line(db, "line");
                db.InsertPolyline({{0.05f, 0.75f, 0}, {0.95f, 0.75f, 0}, {0.95f, 0.95f, 0}});
            }
        }
    }
    // A locked colour: everything below draws red, whatever it sets itself.
    {
        ZVGOpenSegment locked(db, "locked");
        db.SetColor("lines = red, markers = red");
        db.SetRenderingOptions("attribute lock = color");
        db.SetMarkerSymbol("x");
        db.SetMarkerSize(0.6f);
        ZVGOpenSegment inner(db, "inner");
        // Set in order to lose: a green marker or line in the picture means the lock did not hold.
        db.SetColor("lines = green, markers = green");
        for (int i = 0; i < 10; ++i) db.InsertMarker({float(i) + 0.5f, -0.6f, 0});
        db.InsertLine({0, -1, 0}, {10, -1, 0});
    }
    // Includes of the library symbol along the right-hand side.
    for (int i = 0; i < 5; ++i) {
        ZVGOpenSegment inc(db, "bolts/b" + std::to_string(i));
        // x = 11 is just beyond the ten columns, which start at 0 to 9.
        db.TranslateObject(11, 1 + 2 * i, 0);
        db.IncludeSegment("?Include Library/Bolt");
    }
    // Two shells that cut through each other: the renderer must show where one enters the other.
    {
        ZVGOpenSegment x(db, "intersecting");
        db.TranslateObject(4, 12, 0);
        {
            ZVGOpenSegment a(db, "slab");
            db.SetColor("faces = R=0.2 G=0.4 B=0.9");
            ZVGUtility::InsertBox(db, {-1.5f, -0.3f, 0}, {1.5f, 0.3f, 2.0f});
        }
        {
            ZVGOpenSegment b(db, "tilted");
            db.SetColor("faces = R=0.9 G=0.2 B=0.2");
            // Tilted 35 degrees about y. This box reaches 1 unit to either side in y against the
            // slab's 0.3, while the slab stands taller, so each pokes out of the other.
            db.RotateObject(0, 35, 0);
            ZVGUtility::InsertBox(db, {-1.0f, -1.0f, 0.2f}, {1.0f, 1.0f, 0.8f});
        }
    }
    {
        ZVGOpenSegment title(db, "title");
        db.SetTextFont("size = 0.6 oru");
        db.InsertText({0, 15, 0}, "Zolven graphics");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ZVToolCommandLine line("zvscene", kUsage);
    if (!line.Parse(argc, argv, 1, {})) return line.Finish();
    if (line.Words().size() > 1) return line.Wrong("only one output folder can be given");
    const std::string folder = line.Words().empty() ? "." : line.Words().front();
    if (auto why = zv_tool::MakeFolder(folder)) {
        std::fprintf(stderr, "zvscene: %s\n", why->c_str());
        return 1;
    }
    // Lets the tool run without a display, yet keeps a platform the user has chosen. It must come
    // before QGuiApplication, whose constructor reads the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to this count, so it must outlive app.
    int qtArgc = 1;  // the command line is ours, not Qt's
    QGuiApplication app(qtArgc, argv);
    const QString out = QString::fromLocal8Bit(folder);

    ZVGraphicsDB db;
    BuildScene(db);
    ZVGCamera camera;
    camera.position = {-6, -14, 18};
    camera.target = {6, 7, 0};
    camera.up = {0, 0, 1};
    camera.fieldWidth = camera.fieldHeight = 15;
    const ZVGKey root = db.FindSegment("/scene");
    // Results are kept rather than returned on, so one failed format does not stop the others.
    const bool png = ZVGPictureWriter::WritePng(db, root, camera, 1200, 900, out + "/zvscene.png");
    const bool svg = ZVGPictureWriter::WriteSvg(db, root, camera, 1200, 900, out + "/zvscene.svg");
    const bool pdf = ZVGPictureWriter::WritePdf(db, root, camera, 1200, 900, out + "/zvscene.pdf");
    // A close look at the intersecting shells and the patterned lines.
    ZVGCamera detail = camera;
    detail.target = {3.5f, 10.5f, 0.5f};
    // Placed relative to the target, so moving the target keeps the viewing direction; here it
    // gives (-2.5, 2.5, 7.5).
    detail.position = {detail.target.x - 6, detail.target.y - 8, detail.target.z + 7};
    detail.fieldWidth = detail.fieldHeight = 6;
    detail.perspective = true;
    const bool close = ZVGPictureWriter::WritePng(db, root, detail, 900, 700, out + "/zvscene-detail.png");
    // Counted from the database root, not from /scene, so segments outside the drawn scene are
    // included.
    const size_t segments = db.ShowContents(db.RootKey(), "segments", true).size();
    std::printf("%zu segments; png %s, svg %s, pdf %s\n", segments, png ? "written" : "FAILED", svg ? "written" : "FAILED",
                pdf ? "written" : "FAILED");
    return png && svg && pdf && close ? 0 : 1;
}
