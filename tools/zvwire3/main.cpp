// Builds a small part with reference planes and vectors that follow a frame of two lines, and a
// point, a spot and a distant light, and draws it through the display layer (light markers on)
// into a PNG, so that their symbols, markers and cones can be checked by eye.
//   zvwire3 [output folder]     writes zvwire3.png there
#include "app/startup/ZVHeadlessHost.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVDrawCallbacks.h"
#include "display/ZVUserIndex.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/planes/ZVLight.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVPlane2Ent.h"
#include "entities/planes/ZVPlaneTangent.h"
#include "entities/planes/ZVVector2E.h"
#include "entities/planes/ZVVectorE.h"
#include "entities/document/database/ZVRegisterEntityTypes.h"
#include "core/ZVMath.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"
#include "platform/objstore/ZVStore.h"
#include "tools/common/ZVToolCommandLine.h"
#include "tools/common/ZVToolFolder.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: zvwire3 [FOLDER]\n"
    "  Builds reference planes, vectors and lights following two lines and writes zvwire3.png into\n"
    "  FOLDER (made when missing; the current folder when none).\n";

// Only the colour is set; the other attributes keep the defaults of ZVEntityAttrib.
ZVEntityAttrib Colour(unsigned char colour) {
    ZVEntityAttrib a;
    a.basic.colour = colour;
    return a;
}

// The planes and vectors take their lines as zv_ptr links instead of plain pointers. Each Create
// call below gets a fresh link, though they share the same two lines.
zv_ptr<ZVEntity> Link(ZVEntity* e) { return zv_ptr<ZVEntity>(e, 6); }

// Looks down at the part from one side with z upwards, so that heights and the directions of the
// lights can be told apart. The field of 18 by 13.5 and the image of 960 by 720 are both 4:3;
// change them together to keep the proportions matched.
bool Draw(ZVGraphicsDB& gdb, long model, const QString& path) {
    ZVGCamera camera;
    camera.position = {16, -12, 12};
    camera.target = {3, 2, 2};
    camera.up = {0, 0, 1};
    camera.fieldWidth = 18;
    camera.fieldHeight = 13.5;
    return ZVGPictureWriter::WritePng(gdb, model, camera, 960, 720, path);
}

}  // namespace

// Sets up Qt and the display, builds the two lines first, then the entities that follow them, then
// the lights, and draws everything in one go. Exit code 0 needs both a written picture and no
// refused follower.
int main(int argc, char** argv) {
    ZVToolCommandLine line("zvwire3", kUsage);
    if (!line.Parse(argc, argv, 1, {})) return line.Finish();
    if (line.Words().size() > 1) return line.Wrong("only one output folder can be given");
    const std::string folder = line.Words().empty() ? "." : line.Words().front();
    // A returned value is the reason why the folder could not be made; it goes to stderr and the
    // run stops before Qt is started.
    if (auto why = zv_tool::MakeFolder(folder)) {
        std::fprintf(stderr, "zvwire3: %s\n", why->c_str());
        return 1;
    }
    // Has to be set before the application object is constructed, since Qt reads it there. A value
    // from the user's environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;  // the command line is ours, not Qt's
    QGuiApplication app(qtArgc, argv);
    const QString out = QString::fromLocal8Bit(folder);
    ZVHeadlessHost host;
    ZVRegisterEntityTypes();

    ZVGraphicsDB& gdb = ZVDisplayDB::Get();
    // Done before anything is drawn into the display database or written out as a picture.
    ZVDrawCallbacks::Register(gdb);
    {
        ZVGOpenSegment root(gdb, "/");
        std::vector<ZVGRgb> map(75, ZVGRgb{0, 0, 0});
        const ZVGRgb palette[] = {{0.1f, 0.1f, 0.1f}, {0.2f, 0.6f, 0.2f}, {0.85f, 0.15f, 0.15f}, {0.2f, 0.3f, 0.9f},
                                  {0.5f, 0.5f, 0.5f}, {0.7f, 0.2f, 0.8f}, {0.1f, 0.6f, 0.7f},   {0.9f, 0.5f, 0.1f}};
        // Index modulo 8 picks the colour: entry 7 and entry 15 are the same orange, while the
        // last 11 of the 75 entries remain black.
        for (int i = 0; i < 64; ++i) map[i] = palette[i % 8];
        gdb.SetColorMap(map);
        gdb.SetColor("window = white, lines = black, markers = black");
        gdb.SetMarkerSize(0.8f);
    }

    ZVPartDoc doc;
    ZVDatabase* db = doc.GetDatabase();
    ZVStore& store = doc.GetGDoc();
    ZVLevel* level = store.create<ZVLevel>(nullptr, "Followers", 1, true, true, true);
    db->AddLevel(level);
    // Puts the entity on the level first and then tells it about the document. It returns the
    // plain ZVEntity pointer, so callers cast back to the type they have just created.
    auto add = [&](ZVEntity* e) {
        level->add_entity(e);
        e->OnAddToDocument(&doc);
        return e;
    };
    // Both lines start at the origin, one along x and one along y, and form the frame. They are
    // already in the document when the followers are linked to them.
    auto* x = static_cast<ZVLine*>(add(store.create<ZVLine>(nullptr, Colour(0), ZVCoord(0, 0, 0), ZVCoord(6, 0, 0))));
    auto* y = static_cast<ZVLine*>(add(store.create<ZVLine>(nullptr, Colour(0), ZVCoord(0, 0, 0), ZVCoord(0, 4, 0))));

    // Counts refusals: each Create gives 0 on success, so the comparison adds 1 for a failure. One
    // refusal does not stop the others from being tried, and the total decides the exit code.
    int failures = 0;
    ZVPlane2Ent* base = nullptr;
    failures += ZVPlane2Ent::Create(store, nullptr, Colour(1), Link(x), Link(y), 1.5, true, true, base) != 0;
    ZVPlaneTangent* across = nullptr;
    failures += ZVPlaneTangent::Create(store, nullptr, Colour(3), Link(x), 1, 0.75, 0.0, 1.0, across) != 0;
    ZVVectorE* atEnd = nullptr;
    failures += ZVVectorE::Create(store, nullptr, Colour(2), 2.0, false, Link(y), 1, 1.0, atEnd) != 0;
    ZVVector2E* up = nullptr;
    failures += ZVVector2E::Create(store, nullptr, Colour(5), 3.0, Link(x), Link(y), true, true, up) != 0;
    // The pointers started as null, so a refused entity is skipped here. The casts give the list
    // the single element type that it needs.
    for (ZVEntity* e : {static_cast<ZVEntity*>(base), static_cast<ZVEntity*>(across), static_cast<ZVEntity*>(atEnd),
                        static_cast<ZVEntity*>(up)})
        if (e) add(e);

    // The lights are added first and configured afterwards, which works here because drawing
    // starts only at AddToHDB; their settings must be complete by then.
    auto* bulb = static_cast<ZVLight*>(add(store.create<ZVLight>(nullptr, Colour(7), ZVCoord(5, 4, 3))));
    bulb->SetType(ZVLight::kPoint);
    bulb->SetColor(1.0, 0.9, 0.6);
    auto* spot = static_cast<ZVLight*>(add(store.create<ZVLight>(nullptr, Colour(6), ZVCoord(-1, 5, 5))));
    spot->SetType(ZVLight::kSpot);
    spot->SetTarget(ZVCoord(2, 1, 0));
    // Size and unit are separate calls and belong together: the outer cone is 20 in degrees, the
    // inner one 50 in percent.
    spot->SetOuterConeSize(20);
    spot->SetOuterConeUnits(ZVLight::kDegrees);
    spot->SetInnerConeSize(50);
    spot->SetInnerConeUnits(ZVLight::kPercent);
    auto* sun = static_cast<ZVLight*>(add(store.create<ZVLight>(nullptr, Colour(4), ZVCoord(7, -2, 5))));
    sun->SetType(ZVLight::kDistant);
    // With its position at (7, -2, 5), this target gives the direction (-2, 2, -3), slanting down
    // towards the frame.
    sun->SetTarget(ZVCoord(5, 0, 2));

    const long model = gdb.OpenSegment("/model");
    // Switches the light markers on for "/model". It needs the segment to be open and stands
    // before AddToHDB, which fills that segment.
    gdb.SetUserIndex(ZVUserIndex::kLightMarkers, ZVGUserValue::Int(1));
    db->AddToHDB(false);
    gdb.CloseSegment();
    const bool png = Draw(gdb, model, out + "/zvwire3.png");
    std::printf("%zu entities; %d refused; png %s\n", level->entities().size(), failures, png ? "written" : "FAILED");
    return png && failures == 0 ? 0 : 1;
}
