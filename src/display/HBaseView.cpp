/*
 * Builds and drives the segment tree behind one window: a view segment that holds the scene and
 * the axis triads, with construction geometry and lights inside the scene. The constructor creates
 * the segments, and Init then gives them their attributes and the first render mode. A mode number
 * becomes option texts that go partly to the view and partly to the scene. Update reads the
 * scene's camera, turns the triads and the default light after it, and then asks for a paint.
 * CopySettings puts the same settings on the segments of another output. The hidden-line
 * displacement, the image key and the paint callback are shared by all views.
 */
#include "display/HBaseView.h"

#include "base/ZVNumText.h"
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "platform/graphics/ZVGOptions.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <optional>

long HBaseView::m_sImageKey = 0;

namespace {

// The hidden-surface texts of the two kinds of window.
const char* DepthText(bool openGL) {
    return openGL ? "hsra = hardware z-buffer" : "hsra = szb";
}

// Both edge texts begin by switching everything off, so the kinds of edge they name replace those
// of an earlier text.
constexpr const char* kSilhouetteEdges =
    "edges = (everything=off, perimeters=on,          interior silhouettes=on, hard=on)";
constexpr const char* kPerimeterEdges = "edges = (everything=off, perimeters=on)";

// Empty until it is first asked for, which tells a value not yet read apart from a setting of
// zero.
std::optional<double> g_faceDisplacement;

// An empty list gives an empty string, which SetRenderMode takes to mean that there is nothing to
// set.
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out;
}

// The "hlro" and technology texts that a view and its copies share.
std::string HiddenLineText(bool openGL) {
    return "hlro = (face displacement=" + zv::FormatFixed(HBaseView::HLRFaceDisplacement(), 6) +
           ", pattern=2, dim factor=0.6), technology = " + (openGL ? "standard" : "sfb");
}

// An orthographic camera on the open segment: its own camera made orthographic, or a default one.
void SetOrthographic(ZVGraphicsDB& db) {
    ZVGCamera camera;
    // Only a camera set on the open segment itself is taken over, not one inherited from further
    // up. Its position and field are kept and just the projection changes.
    if (const ZVGAttributes* a = db.Attributes(db.OpenKey()); a && a->camera) camera = *a->camera;
    camera.perspective = false;
    db.SetCamera(camera);
}

// The camera alone: a view asks for it at every update of its temporary display.
std::optional<ZVGCamera> NetCamera(long segment) {
    // A view made without a running graphics system may ask with key 0 and simply gets no camera.
    if (segment == 0) return std::nullopt;
    // The nearest camera up the tree: no need to merge every other attribute on the way.
    return ZVDisplayDB::Get().NetCamera(segment);
}

ZVGPoint Cross(const ZVGPoint& a, const ZVGPoint& b) {
    // The order of the arguments matters: x with y gives z, and swapping them turns the result
    // round.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Points a distant light the other way, keeping its key (the owners of views hold it).
long RedirectLight(long light, const ZVGPoint& towardsLight) {
    // The light is replaced, not edited, so callers must store the key that comes back. It is the
    // old key when nothing changed or the renumbering worked, the new light's key when the
    // renumbering failed, and 0 when the old light is gone and no new one could be inserted.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const ZVGGeometry* g = db.KindOf(light) == ZVGKeyKind::Geometry ? db.Geometry(light) : nullptr;
    if (!g || g->kind != zvg::GeomKind::DistantLight || !towardsLight.IsFinite() ||
        towardsLight == ZVGPoint())
        return light;
    // An unmoved camera yields the same direction, so repeated updates do not delete and insert
    // the light each time.
    if (g->points[0] == towardsLight) return light;
    // The owner has to be asked before the light is deleted. With it open, the new light goes into
    // the same segment as the old one.
    ZVOpenSegment owner(db.ShowOwner(light));
    if (owner.Key() == kZVGFailed) return light;
    // Deleting first frees the old key for RenumberKey. The geometry behind g goes with it, so g
    // must not be read below this line.
    db.DeleteByKey(light);
    const ZVGKey moved = db.InsertDistantLight(towardsLight);
    if (moved == kZVGFailed) return 0;
    const ZVGKey kept = db.RenumberKey(moved, light, true);
    return kept == kZVGFailed ? moved : kept;
}

// "a=1, b=2" updated by "b=3, c=4" gives "a=1, b=3, c=4".
std::string MergeSubOptions(const std::string& prior, const std::string& later) {
    std::optional<std::vector<ZVGOptionItem>> a = ZVGParseOptions(prior);
    const std::optional<std::vector<ZVGOptionItem>> b = ZVGParseOptions(later);
    // If either text cannot be parsed, the later one is used whole, so a new setting is never lost
    // to an unreadable old one.
    if (!a || !b) return later;
    for (const ZVGOptionItem& item : *b) {
        auto same =
            std::find_if(a->begin(), a->end(), [&](const ZVGOptionItem& x) { return x.name == item.name; });
        if (same != a->end())
            same->value = item.value;
        else
            a->push_back(item);
    }
    std::vector<std::string> parts;
    for (const ZVGOptionItem& item : *a) parts.push_back(item.name + "=" + item.value);
    return Join(parts);
}

// The direction of the default light for a camera: from the upper left of the viewer.
std::optional<ZVGPoint> DefaultLightDirection(const ZVGCamera& c) {
    // With the camera at (0, 0, 10), the target at the origin and up (0, 1, 0), the cross product
    // is (10, 0, 0) and the result (2, 0, 10): back towards the viewer and a fifth of that
    // distance to the side, given an up vector of length 1.
    const ZVGPoint toTarget = c.target - c.position;
    const ZVGPoint dir = Cross(toTarget, c.up) * 0.2f + (c.position - c.target);
    // A camera standing on its target makes both terms zero. No direction is returned then, and
    // the callers leave the light where it is.
    if (!dir.IsFinite() || dir == ZVGPoint()) return std::nullopt;
    return dir;
}

}  // namespace

// The setting is read once and then kept, so a later change to it shows only after ResetStatics.
double HBaseView::HLRFaceDisplacement() {
    if (!g_faceDisplacement) g_faceDisplacement = ZVWinApp::GetSetting("Solids", "HLRFaceDisplace", 0.1);
    return *g_faceDisplacement;
}

// The image key is only forgotten here, not deleted, and the paint callback stays as it is.
void HBaseView::ResetStatics() {
    g_faceDisplacement.reset();
    m_sImageKey = 0;
}

// The model may be null; the scene then includes nothing. Whether the window uses OpenGL is
// reported by the driver call, and that answer later picks the hidden-surface and technology
// texts.
HBaseView::HBaseView(HBaseModel* model, ZVWindowId window) : m_window(window), m_pModel(model) {
    std::string name;
    m_bOpenGL = ZVWinApp::OpenDriverSegment(name);
    if (name.empty()) return;  // the graphics system is not running: a view with nothing
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment view(name.c_str());
    if (view.Key() == kZVGFailed) return;
    // The key is stored only after the segment has opened. The other methods test it against 0 to
    // recognise a view that has nothing to draw on.
    m_lViewKey = view.Key();
    db.SetDriverOptions("use window id = " + std::to_string(window));
    {
        ZVOpenSegment scene("scene");
        m_lSceneKey = m_lActiveKey = scene.Key();
        // Both segments are created while the scene is open, which places them inside it. The
        // model is included there as well, not copied.
        m_lConstructionKey = db.CreateSegment("construction");
        m_lLightsKey = db.CreateSegment("lights");
        if (model && model->GetModelKey() != 0) {
            db.IncludeSegmentByKey(model->GetModelKey());
            m_lModelKey = model->GetModelKey();
        }
    }
    EnsureImageDriver();
    // Called for its effect alone: it reads the setting now, so later calls find it ready.
    HLRFaceDisplacement();
}

HBaseView::~HBaseView() {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // Only the view segment is named here; the scene, lights and triads belong to its tree. The
    // check covers a segment that was already deleted elsewhere.
    if (m_lViewKey != 0 && db.KindOf(m_lViewKey) == ZVGKeyKind::Segment) db.DeleteByKey(m_lViewKey);
}

// Meant to run once for a view, since each run inserts a light and the triads anew. The two flags
// are stored even when there is no view segment.
void HBaseView::Init(bool axes, bool flag) {
    m_bAxes = axes;
    m_bInitFlag = flag;
    if (m_lViewKey == 0) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        ZVOpenSegment view(m_lViewKey);
        db.SetWindowFrame("off");
        db.SetDriverOptions("selection proximity = 2.0, stencil = on, double-buffering");
        db.SetHeuristics("hidden surfaces, related selection limit = 0");
        // These hidden-line options are the base that SetRenderMode merges its own into, so they
        // have to be set before the first mode at the end of this method.
        db.SetRenderingOptions(HiddenLineText(m_bOpenGL));
        db.SetTextFont("size = 1.0 oru, transforms = on");
    }
    if (axes) {
        InsertAxes(true);
        InsertAxes(false);
    }
    {
        ZVOpenSegment scene(m_lSceneKey);
        db.SetRenderingOptions("no color interpolation, no color index interpolation");
        // Everything goes off first and the listed kinds are switched on after it, so the order
        // within the text matters.
        db.SetVisibility("everything = off, lines = on, markers only = on, text = on, lights = (faces=on)");
        SetOrthographic(db);
    }
    {
        ZVOpenSegment construction(m_lConstructionKey);
        db.SetHeuristics("no backplane cull, quick moves");
        // Construction geometry is drawn but cannot be picked.
        db.SetSelectability("everything = off");
        db.SetVisibility("everything = off, lines = on, edges = on, text = on, markers only = on");
        db.SetColorByIndex("everything", 67);
    }
    {
        ZVOpenSegment lights(m_lLightsKey);
        m_lDefaultLight = db.InsertDistantLight({0.2f, 0.0f, 0.8f});
    }
    // The mode comes last because it changes face and edge visibility, which the scene settings
    // above have just switched off as a whole.
    SetRenderMode(1);
}

// The paint request comes last, so the windows draw triads and light already turned to the present
// camera. The axes flag has no effect unless the world triad is in corner mode.
void HBaseView::Update(bool light, bool axes) {
    if (axes && m_nAxisMode == AxisCorner) RotateAxis();
    if (light) UpdateDefaultLight();
    UpdateDisplay();
}

namespace {
void (*s_displayUpdater)() = nullptr;
}  // namespace

void HBaseView::UpdateDisplay() {
    // The windows draw the segment tree on their next paint: they are asked for one.
    if (s_displayUpdater) s_displayUpdater();
}

// There is one callback for all views. Passing null stops the requests, as UpdateDisplay tests for
// it.
void HBaseView::SetDisplayUpdater(void (*updater)()) {
    s_displayUpdater = updater;
}

// ---- axis triads ------------------------------------------------------------------------------

void HBaseView::InsertAxes(bool world) {
    // The true case builds the world triad from a shared segment, the false case the one whose
    // geometry the model supplies. Without a model, or without a key from it, that second triad
    // keeps its settings but shows no geometry.
    if (m_lViewKey == 0) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment view(m_lViewKey);
    ZVOpenSegment axis(world ? "axis" : "cplaxis");
    // A starting window only; AdjustAxisWindow replaces it once the size in pixels is known.
    db.SetWindow(0.1f, 1.0f, 0.1f, 1.0f);
    db.SetHeuristics("backplane cull");
    db.SetRenderingOptions(DepthText(m_bOpenGL));
    db.SetWindowPattern("clear");
    SetOrthographic(db);
    db.SetVisibility((world ? m_nAxisMode : m_nCPLAxisMode) == AxisCorner ? "faces=on, text=on" : "off");
    // The direction is provisional. The key is kept so that RotateAxis can turn the light together
    // with the triad's camera.
    const long light = db.InsertDistantLight({0.0f, 0.0f, -1.0f});
    (world ? m_lAxisLight : m_lCPLAxisLight) = light;
    if (world)
        db.IncludeSegment("?WorldCorner");
    else if (m_pModel && m_pModel->GetCPlaneCornerKey() != 0)
        db.IncludeSegmentByKey(m_pModel->GetCPlaneCornerKey());
}

void HBaseView::ApplyAxisVisibility(const char* name, int mode) {
    if (m_lViewKey == 0) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment view(m_lViewKey);
    // The segment is looked up before it is opened, because opening by name is also how segments
    // are made here, and a missing triad should not come into being just to be hidden.
    if (db.FindSegment(name) == kZVGNoKey) return;
    ZVOpenSegment axis(name);
    db.SetVisibility(mode == AxisCorner ? "faces=on, text=on" : "off");
}

// The mode is stored even if the triad does not exist yet; InsertAxes reads it when it builds one.
void HBaseView::SetAxisMode(AxisMode mode) {
    m_nAxisMode = mode;
    ApplyAxisVisibility("axis", mode);
}

void HBaseView::SetCPLAxisMode(AxisMode mode) {
    m_nCPLAxisMode = mode;
    ApplyAxisVisibility("cplaxis", mode);
}

// Gives the triads the scene's viewing direction and up vector, but from a fixed distance of 5 and
// aimed at the origin, so zooming or panning the scene does not move them. A scene camera 10 away
// along z puts theirs at (0, 0, 5).
void HBaseView::RotateAxis() {
    if (!m_bAxes || m_lViewKey == 0) return;
    const std::optional<ZVGCamera> scene = NetCamera(m_lSceneKey);
    if (!scene) return;
    const ZVGPoint toViewer = scene->position - scene->target;
    const double length = std::sqrt(double(toViewer.x) * toViewer.x + double(toViewer.y) * toViewer.y +
                                    double(toViewer.z) * toViewer.z);
    // Guards the division below: the negated test refuses NaN as well as a camera that stands on
    // its target.
    if (!(length > 0.0) || !std::isfinite(length)) return;
    const ZVGPoint position = toViewer * static_cast<float>(5.0 / length);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment view(m_lViewKey);
    for (const char* name : {"axis", "cplaxis"}) {
        const long key = db.FindSegment(name);
        if (key == kZVGNoKey) continue;
        ZVOpenSegment axis(key);
        ZVGCamera camera;
        // Starting from the triad's own camera keeps its field size and projection; only position,
        // target and up are replaced.
        if (const ZVGAttributes* a = db.Attributes(key); a && a->camera) camera = *a->camera;
        const ZVGPoint dp = camera.position - position, du = camera.up - scene->up;
        const double moved = std::fabs(dp.x) + std::fabs(dp.y) + std::fabs(dp.z);
        const double turned = std::fabs(du.x) + std::fabs(du.y) + std::fabs(du.z);
        // Tiny changes are skipped to spare the segment and its light. The comparison is with the
        // camera last stored, not with the previous call, so slow turning adds up until it passes
        // a limit.
        if (moved <= 0.1 && turned <= 0.01) continue;
        camera.position = position;
        camera.target = {0.0f, 0.0f, 0.0f};
        camera.up = scene->up;
        db.SetCamera(camera);
        // The first letter tells the two names apart, so a further name in the list would need
        // another test. The light is taken by reference because RedirectLight may hand back a
        // different key.
        long& light = name[0] == 'a' ? m_lAxisLight : m_lCPLAxisLight;
        light = RedirectLight(light, position);
    }
}

void HBaseView::AdjustAxisWindow(int width, int height) {
    if (m_nAxisMode != AxisCorner || width <= 0 || height <= 0 || m_lViewKey == 0) return;
    // Each triad gets 100 x 100 pixels; a window smaller than that gives them all of itself.
    const float fx = std::min(2.0f, 200.0f / static_cast<float>(width));
    // Window coordinates run from -1 to 1, so 100 pixels are 200 / size units. At 800 by 400 this
    // gives 0.25 and 0.5: the world triad spans -1 to -0.75 and -1 to -0.5, the other 0.75 to 1
    // and 0.5 to 1. The limit of 2 is the full range.
    const float fy = std::min(2.0f, 200.0f / static_cast<float>(height));
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment view(m_lViewKey);
    if (db.FindSegment("axis") != kZVGNoKey) {
        ZVOpenSegment axis("axis");
        db.SetWindow(-1.0f, fx - 1.0f, -1.0f, fy - 1.0f);
    }
    if (db.FindSegment("cplaxis") != kZVGNoKey) {
        ZVOpenSegment axis("cplaxis");
        db.SetWindow(1.0f - fx, 1.0f, 1.0f - fy, 1.0f);
    }
}

// ---- render modes -----------------------------------------------------------------------------

HBaseView::RenderOptions HBaseView::ComposeRenderMode(int mode, bool silhouette, bool openGL, bool keep) {
    // Only puts texts together and touches no segment; SetRenderMode applies them. Mode 0 and
    // unknown numbers give empty options. With keep set, modes 1 to 7 leave out the algorithm, the
    // edges and the heuristics, while 8 and 9 ignore it.
    RenderOptions out;
    std::vector<std::string> rendering;
    const std::string z = DepthText(openGL);
    // The silhouette choice counts in modes 1 and 4 to 7. Modes 2, 3 and 8 use the silhouette
    // edges regardless, and 9 shows no edges.
    const std::string edges = silhouette ? kSilhouetteEdges : kPerimeterEdges;
    // Parts left out with keep set.
    auto unlessKeep = [keep](std::vector<std::string>& v, const std::string& text) {
        if (!keep) v.push_back(text);
    };
    switch (mode) {
        case 0:
            break;
        case 1:
            unlessKeep(rendering, z);
            rendering.insert(rendering.end(), {"no lighting", "no face displacement"});
            if (!keep) out.heuristics = "backplane cull";
            out.visibility.push_back("faces = off");
            unlessKeep(out.visibility, edges);
            break;
        case 2:
        case 3:
            unlessKeep(rendering, "hsra = hidden line, debug=256");
            // This text is the only difference between modes 2 and 3.
            unlessKeep(rendering, mode == 2 ? "hlro = (visibility=off)" : "hlro = (visibility=on)");
            rendering.insert(rendering.end(), {"no lighting", "no face displacement"});
            if (!keep) out.heuristics = "no backplane cull";
            out.visibility.push_back("faces = on, lights = (faces=off)");
            unlessKeep(out.visibility, kSilhouetteEdges);
            break;
        case 4:
        case 5:
        case 6:
        case 7:
            unlessKeep(rendering, z);
            // Modes 4 and 5 differ in lighting alone. Modes 5, 6 and 7 share the lighting and
            // differ in how far faces are displaced: 8, a much larger value that depends on the
            // kind of window, or not at all.
            rendering.push_back(mode == 4 ? "no lighting" : "lighting = (faces)");
            rendering.push_back(mode <= 5   ? "face displacement = 8"
                                : mode == 7 ? "no face displacement"
                                : openGL    ? "face displacement = 65536"
                                            : "face displacement = 16384");
            if (!keep) out.heuristics = "backplane cull";
            out.visibility.push_back("faces = on, lights = (faces=on)");
            unlessKeep(out.visibility, edges);
            break;
        case 8:
            // Besides being a mode of its own, this is what the fast hidden-line setting applies
            // in place of modes 2 and 3.
            rendering.insert(rendering.end(),
                             {"hsra = fast hidden line", "no lighting", "face displacement = 64"});
            out.heuristics = "no backplane cull";
            out.visibility.push_back("faces = on, lights = (faces=off)");
            out.visibility.push_back(kSilhouetteEdges);
            break;
        case 9:
            rendering.insert(rendering.end(), {z, "lighting = (faces)", "no face displacement"});
            out.heuristics = "no backplane cull";
            out.visibility.push_back("faces = on, lights = (faces=on)");
            out.visibility.push_back("edges = off");
            break;
        default:
            break;
    }
    out.rendering = Join(rendering);
    return out;
}

// Works on whatever segments it is given, so CopySettings can use it for other outputs. What an
// earlier mode may have left is removed first, because a mode sets only the options it needs and
// the rest would linger.
void HBaseView::SetRenderMode(int mode, bool silhouette, bool openGL, long viewKey, long sceneKey,
                              bool keep) {
    if (mode < 0 || mode > 9 || viewKey == 0 || sceneKey == 0) return;
    const RenderOptions options = ComposeRenderMode(mode, silhouette, openGL, keep);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        ZVOpenSegment view(viewKey);
        if (view.Key() == kZVGFailed) return;
        // "hsra" is the short name of the hidden-surface algorithm: both spellings go.
        for (const char* name : {"hsr algorithm", "hsra", "lighting", "face displacement"})
            db.UnsetRenderingOptions(name);
        db.UnsetHeuristics("backplane cull");
        const ZVGAttributes* own = db.Attributes(viewKey);
        // The old value is copied into a string of its own before the options are changed, and the
        // attributes are fetched again afterwards.
        const std::string priorHlro =
            own && own->renderingOptions.count("hlro") ? own->renderingOptions.at("hlro") : "";
        if (!options.rendering.empty()) db.SetRenderingOptions(options.rendering);
        // Hidden-line options add to the ones the view has (its pattern and dim factor stay).
        own = db.Attributes(viewKey);
        // If the view has "pattern=2, dim factor=0.6" and the mode brings "visibility=off", the
        // merged text holds all three. Where the mode says nothing about hidden lines, the merge
        // gives back what was there.
        if (own && own->renderingOptions.count("hlro") && !priorHlro.empty())
            db.SetRenderingOptions("hlro = (" + MergeSubOptions(priorHlro, own->renderingOptions.at("hlro")) +
                                   ")");
        if (!options.heuristics.empty()) db.SetHeuristics(options.heuristics);
    }
    ZVOpenSegment scene(sceneKey);
    if (scene.Key() == kZVGFailed) return;
    // Earlier face and edge settings go before the new texts are set in their order; mode 0 sets
    // none and so leaves the segment without its own.
    db.UnsetVisibility("faces, edges");
    for (const std::string& text : options.visibility) db.SetVisibility(text);
    // The mode is recorded on the scene segment, except for mode 0 with keep, where the record is
    // removed so that the segment carries none of its own.
    if (mode == 0 && keep)
        db.UnsetUserIndex(ZVUserIndex::kRenderMode);
    else
        db.SetUserIndex(ZVUserIndex::kRenderMode, ZVGUserValue::Int(mode));
}

void HBaseView::SetRenderMode(int mode) {
    if (mode < 0 || mode > 9) return;
    m_nRenderMode = mode;
    // The mode that was asked for is stored and the replacement by 8 applies to the drawing alone,
    // so switching fast mode off brings back 2 or 3.
    const int applied = m_bHLRFastMode && (mode == 2 || mode == 3) ? 8 : mode;
    SetRenderMode(applied, m_bSilhouette, m_bOpenGL, m_lViewKey, m_lSceneKey, false);
}

void HBaseView::SetSilhouette(bool on) {
    m_bSilhouette = on;
    SetRenderMode(m_nRenderMode);
}

// Returns whether the mode was applied again, which happens only in modes 2 and 3. In other modes
// the flag is just stored and counts when one of those two is next set.
bool HBaseView::SetHLRFastMode(bool on) {
    m_bHLRFastMode = on;
    if (m_nRenderMode != 2 && m_nRenderMode != 3) return false;
    SetRenderMode(m_nRenderMode);
    return true;
}

void HBaseView::SetThreadRenderMode(int mode) {
    // Stored in the object as well as on the segment, so CopySettings can hand it to another
    // output.
    m_nThreadRenderMode = mode;
    if (m_lViewKey == 0) return;
    ZVOpenSegment view(m_lViewKey);
    ZVDisplayDB::Get().SetUserIndex(ZVUserIndex::kThreadRenderMode, ZVGUserValue::Int(mode));
}

// ---- lights -----------------------------------------------------------------------------------

void HBaseView::MoveDistantLight(long light) {
    const std::optional<ZVGCamera> camera = NetCamera(m_lSceneKey);
    if (!camera || light == 0) return;
    if (const std::optional<ZVGPoint> dir = DefaultLightDirection(*camera)) {
        const long moved = RedirectLight(light, *dir);
        // The default light may have come back under another key, or as 0, and the next update has
        // to use that one.
        if (light == m_lDefaultLight) m_lDefaultLight = moved;
    }
}

void HBaseView::UpdateDefaultLight() {
    MoveDistantLight(m_lDefaultLight);
}

// ---- copies to other outputs ------------------------------------------------------------------

void HBaseView::CopySettings(bool renderMode, bool camera, bool lights, long viewKey, long sceneKey,
                             long lightKey, bool openGL) const {
    // The three parts are chosen by their flags, and a part whose target key is 0 is skipped. If
    // the view or scene segment cannot be opened in the first part, the camera and light parts are
    // dropped too.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (renderMode && viewKey != 0 && sceneKey != 0) {
        {
            ZVOpenSegment view(viewKey);
            if (view.Key() == kZVGFailed) return;
            db.SetWindowFrame("off");
            db.SetDriverOptions("double-buffering, stencil = on");
            db.SetHeuristics("hidden surfaces");
            // The openGL argument describes the output being filled, which may differ from this
            // view's own window.
            db.SetRenderingOptions(HiddenLineText(openGL));
            db.SetTextFont("size = 1.0 oru, transforms = on");
        }
        {
            ZVOpenSegment scene(sceneKey);
            if (scene.Key() == kZVGFailed) return;
            db.SetRenderingOptions("no color interpolation, no color index interpolation");
            db.SetVisibility("lines=on, markers only=on, vertices=off, text=on, lights=(off, faces=on)");
            // This orthographic camera stays only when the camera is not copied; otherwise the
            // view's own, perspective included, replaces it further down.
            SetOrthographic(db);
        }
        // The same replacement as in the one-argument SetRenderMode, so the copy shows the mode
        // that is on screen.
        const int applied = m_bHLRFastMode && (m_nRenderMode == 2 || m_nRenderMode == 3) ? 8 : m_nRenderMode;
        SetRenderMode(applied, m_bSilhouette, openGL, viewKey, sceneKey, false);
        ZVOpenSegment view(viewKey);
        db.SetUserIndex(ZVUserIndex::kThreadRenderMode, ZVGUserValue::Int(m_nThreadRenderMode));
    }
    // The camera in effect for the scene is read, inherited or not, and serves both parts below.
    const std::optional<ZVGCamera> own = NetCamera(m_lSceneKey);
    if (camera && own && sceneKey != 0) {
        ZVOpenSegment scene(sceneKey);
        if (scene.Key() != kZVGFailed) db.SetCamera(*own);
    }
    // The light is turned to suit this view's camera, even when that camera was not copied to the
    // output.
    if (lights && own && lightKey != 0)
        if (const std::optional<ZVGPoint> dir = DefaultLightDirection(*own)) RedirectLight(lightKey, *dir);
}
