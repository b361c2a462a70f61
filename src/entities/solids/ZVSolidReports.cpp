// ZVSolid: the verify report, the macro export, the burst into plain curves, the box and the
// modeller shapes handed to hidden-line work, its display inside a drawing instance and its rows
// in the database browser.
#include <memory>
#include <string>
#include <utility>

#include "base/ZVResultCode.h"
#include "core/ZVModellerTolerance.h"
#include "core/zv_ptr_map_base.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/object/ZVModellerEntityAttribs.h"
#include "entities/solids/ZVArcEdge.h"
#include "entities/solids/ZVEllipseEdge.h"
#include "entities/solids/ZVLineEdge.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/ZVSplineEdge.h"
#include "entities/solids/ZVTexture.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/bodies/ZVModellerAttributes.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMacroText.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

namespace {

// Ids of the report's texts. kLargestTolerance is the one used through FormatString, because its
// text takes a number.
constexpr unsigned kLargestTolerance = 10630;
constexpr unsigned kCheckNotMade = 10769;
constexpr unsigned kNotLoaded = 10770;
constexpr unsigned kChecked = 10771;
constexpr unsigned kTolerant = 10772, kNotTolerant = 10773;
constexpr unsigned kClosed = 10774, kOpen = 10775;
constexpr unsigned kManifold = 10776, kNotManifold = 10777;
constexpr unsigned kNoRenderOptions = 20437, kTexture = 20438, kMaterial = 20447;
constexpr unsigned kColour = 20440, kAmbient = 20441, kDiffuse = 20442, kSpecular = 20443;
constexpr unsigned kTransparency = 20444, kGloss = 20445;
constexpr unsigned kFacetTriangles = 20446, kNoFacets = 20448;
// Serves as both name and value of the mark. It must stay equal to ZVSolidHiddenLines::kSmooth, by
// which ReferenceInput looks for it.
constexpr const char* kSmooth = "ZVSMOOTH";

void Line(std::string& text, unsigned id) {
    text += ZVWinApp::LoadString(id);
    text += "\r\n";
}

// The render options of a solid or a face: material, texture, the four colours, transparency and gloss.
void RenderOptionLines(std::string& text, const ZVRenderOptions* options) {
    if (!options) {
        Line(text, kNoRenderOptions);
        return;
    }
    // GetMaterial fills all of these in one call. The texture may stay null, and its line is then
    // left out.
    ZVTexture* texture = nullptr;
    int colours[4][3] = {};
    int transmission = 0, gloss = 0;
    std::string material;
    options->GetMaterial(texture, colours[0], colours[1], colours[2], colours[3], transmission, gloss, material);
    text += ZVWinApp::LoadString(kMaterial) + " " + material + "\r\n";
    if (texture) text += ZVWinApp::LoadString(kTexture) + " " + texture->GetFileName() + "\r\n";
    // The order of the labels must match the order in which the four colour rows were passed to
    // GetMaterial.
    const unsigned names[4] = {kColour, kAmbient, kDiffuse, kSpecular};
    for (int i = 0; i < 4; ++i)
        text += ZVWinApp::LoadString(names[i]) + " " + std::to_string(colours[i][0]) + " " +
                std::to_string(colours[i][1]) + " " + std::to_string(colours[i][2]) + "\r\n";
    text += ZVWinApp::LoadString(kTransparency) + " " + std::to_string(transmission) + "\r\n";
    text += ZVWinApp::LoadString(kGloss) + " " + std::to_string(gloss) + "\r\n";
}

void TriangleLine(std::string& text, std::size_t triangles) {
    if (triangles > 0)
        text += ZVWinApp::LoadString(kFacetTriangles) + " " + std::to_string(triangles) + "\r\n";
    else
        Line(text, kNoFacets);
}

// Whether an edge entity stands for an edge between faces that meet smoothly.
bool IsSmooth(const ZVEntity* e) {
    // The flag is asked of each edge class in turn; an entity of some other class counts as not
    // smooth.
    if (const auto* x = ZVLineEdge::downcast(e)) return x->IsHLRSmooth();
    if (const auto* x = ZVArcEdge::downcast(e)) return x->IsHLRSmooth();
    if (const auto* x = ZVEllipseEdge::downcast(e)) return x->IsHLRSmooth();
    if (const auto* x = ZVSplineEdge::downcast(e)) return x->IsHLRSmooth();
    return false;
}

// A plain curve of the edge or flowline's own kind, holding its geometry; null for another kind.
std::unique_ptr<ZVEntity> PlainCopy(const ZVEntity* e) {
    // Building the plain curve class from a reference to it copies just that part of the object,
    // so whatever a derived edge class adds is left behind.
    if (const auto* arc = dynamic_cast<const ZVArc*>(e)) return std::make_unique<ZVArc>(*arc);
    if (const auto* conic = dynamic_cast<const ZVConic*>(e)) return std::make_unique<ZVConic>(*conic);
    if (const auto* spline = dynamic_cast<const ZVNURBSpline*>(e)) return std::make_unique<ZVNURBSpline>(*spline);
    if (const auto* line = dynamic_cast<const ZVLine*>(e)) return std::make_unique<ZVLine>(*line);
    return nullptr;
}

}  // namespace

// Edges come first, then each face's U lines and V lines, with null slots passed over. BurstTo and
// MakeEdges both work from this list, so a change here alters what a burst makes and which edges
// are handed out.
std::vector<ZVEntity*> ZVSolid::GetWireframe() const {
    std::vector<ZVEntity*> wireframe = GetEdgeEntities();
    for (const ZVSolidFace* face : GetFaces())
        for (const ZVAtomSet<ZVEntity>* lines : {&face->GetULines(), &face->GetVLines()})
            for (std::size_t i = 0; i < lines->size(); ++i)
                if (ZVEntity* line = lines->at(i)) wireframe.push_back(line);
    return wireframe;
}

// The base class writes its part first and the rest is appended. The result is 0 even when the
// body is missing or the check finds faults, which show only in the text.
int ZVSolid::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    const ZVModellerShape body = GetBody(true);
    if (body.IsNull()) {
        Line(text, kNotLoaded);
        return 0;
    }
    // The check's lines are made in memory: no file is written for them.
    for (std::string fault : ZVModellerSolidOps::CheckReport(body)) {
        // Each fault has to stay on one row of the report, so line breaks and tabs inside it
        // become blanks; the loop takes the string by value to be able to change it.
        for (char& c : fault)
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        text += fault;
        text += "\r\n";
    }
    Line(text, kChecked);
    const double largest = ZVModellerSolidOps::LargestTolerance(body);
    // A body counts as tolerant as soon as its largest tolerance exceeds the modeller's standard
    // one, and only then is the figure printed.
    if (largest > ZVModellerTolerance::SPAresabs()) {
        Line(text, kTolerant);
        text += ZVWinApp::FormatString(kLargestTolerance, {largest});
        text += "\r\n";
    } else {
        Line(text, kNotTolerant);
    }
    Line(text, closed_ ? kClosed : kOpen);
    Line(text, manifold_ ? kManifold : kNotManifold);
    RenderOptionLines(text, GetRenderOptions());
    std::size_t triangles = 0;
    // The facet list spends four entries on a triangle, so 24 entries count as 6 triangles. The
    // division is done face by face and the results are added up.
    for (const ZVSolidFace* face : GetFaces()) triangles += face->GetFacetFaces().size() / 4;
    TriangleLine(text, triangles);
    text += " \r\n";
    return 0;
}

// The face's share of the same report: render options and triangle count, without the body checks,
// which belong to the solid.
int ZVSolidFace::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    RenderOptionLines(text, GetRenderOptions());
    TriangleLine(text, GetFacetFaces().size() / 4);
    return 0;
}

// Writes the solid as a macro that builds a composite from its edge curves. The base export runs
// before the arguments are tested, and -1 is returned on every path, so the result says nothing
// about whether text was written.
int ZVSolid::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVEntity::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    const ZVLevel* level = GetLevel();
    const std::string handle = level ? level->GetZVMLLevelName() : std::string();
    ZVEntityAttrib a;
    ZVEntity::GetAttrib(a);
    const ZVBasicAttrib& b = a.basic;
    std::string text = "CLEAR hComposite\nHENTITY hComposite\nCOMPOSITE hComposite, \"" +
                       EscapeMacroString("From " + GetTypeString()) + "\", 9, " + handle;
    // The six values are positional, so one that differs from its default forces all of them out.
    // With only the colour set to 3 the tail is ", 3, 255, 0, 0, 255, 255": colour, style, group,
    // subgroup, pen, width.
    const bool plain =
        b.colour == 255 && b.style == 255 && b.pen == 255 && b.width == 255 && a.group == 0 && a.subGroup == 0;
    if (!plain)
        for (int v : {int(b.colour), int(b.style), int(a.group), int(a.subGroup), int(b.pen), int(b.width)})
            text += ", " + std::to_string(v);
    text += "\n\n";
    file->WriteString(text);
    // One handle is declared once and reused for each edge in the loop.
    file->WriteString("CLEAR hCompEnt\nHENTITY hCompEnt\n");
    for (ZVEntity* e : GetEdgeEntities()) {
        // The edge must be written before LASTENT, which picks up the entity made last;
        // ADDCOMPOSITE then puts that one into the composite. Flowlines are not exported.
        e->Export(file, 0, option);
        file->WriteString("LASTENT hCompEnt\nADDCOMPOSITE hComposite, hCompEnt\n\n");
    }
    file->WriteString("\n");
    return -1;
}

// Makes a free-standing curve for each edge and flowline and collects them in `pieces`. A curve
// that cannot be copied, adopted or placed is skipped and the rest go on, so 0 does not promise a
// piece for each one. The solid itself is not removed here.
int ZVSolid::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVStore* store = molecule();
    if (!store) return kZVInvalid;
    ZVEntityAttrib attrib;
    GetAttrib(attrib);
    // Maps each old curve to its piece. It is completed before a location is touched, because one
    // location may refer to several edges and has to see all the replacements together.
    zv_ptr_map_base replaced;
    std::vector<std::pair<ZVBase*, const ZVEntity*>> dependents;
    for (ZVEntity* e : GetWireframe()) {
        std::unique_ptr<ZVEntity> plain = PlainCopy(e);
        if (!plain) continue;
        // From here on the store holds the piece, which is why a later failure has to go through
        // g_forget.
        auto* piece = static_cast<ZVEntity*>(store->adopt(std::move(plain)));
        if (!piece) continue;
        // The piece stands in the solid's parent, where the solid placed its curve.
        (void)piece->Reparent(nullptr);
        // The curve's own placement is applied first and the solid's after it. A curve moved by 1
        // along x in a solid moved by 10 along x ends up at 11.
        ZVMatrix m = e->GetMatrix();
        m *= GetMatrix();
        // A piece that cannot be placed enters neither `pieces` nor the map, so nothing is
        // redirected to a forgotten curve.
        if (piece->SetNetMatrix(m, false) != 0) {
            g_forget(piece);
            continue;
        }
        // The pieces take the solid's attributes, not those of the edge they were copied from.
        piece->SetAttrib(attrib);
        pieces.insert(piece);
        (void)replaced.insert(zv_ptr_pair(zv_ptr_base(e, kPtrStandard), zv_ptr_base(piece, kPtrStandard)));
        // Adds to one list across all curves. Dependents that are not locations are passed over
        // afterwards.
        e->GetReferences(dependents);
    }
    // What followed an edge or flowline follows its plain curve.
    for (const auto& [dependent, referenced] : dependents)
        if (auto* location = dynamic_cast<ZVLocation*>(dependent)) location->ReplaceEntities(replaced);
    return 0;
}

// Widens the box it is given instead of setting it, so the caller has to start `min` and `max`
// with usable values. A solid without edges or faces leaves them unchanged and still returns 0.
int ZVSolid::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    const auto add = [&](const ZVEntity* e) {
        // The box starts inside out, from 1e10 down to -1e10, so a low x above the high x shows
        // that the entity wrote nothing and must not be merged.
        ZVCoord lo(1e10, 1e10, 1e10), hi(-1e10, -1e10, -1e10);
        if (e->BBox(lo, hi, view, extra) != 0 || lo.x() > hi.x()) return;
        min.SetValues(std::min(min.x(), lo.x()), std::min(min.y(), lo.y()), std::min(min.z(), lo.z()));
        max.SetValues(std::max(max.x(), hi.x()), std::max(max.y(), hi.y()), std::max(max.z(), hi.z()));
    };
    for (const ZVEntity* e : GetEdgeEntities()) add(e);
    // Faces are needed as well as edges because a curved face can bulge beyond the edges around
    // it.
    for (const ZVSolidFace* f : GetFaces()) add(f);
    return 0;
}

void ZVSolid::MakeEdges(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs,
                        bool withLiveRef, const ZVIndirectEntRef* ref, ZVLiveRefTable* table) const {
    for (const ZVEntity* e : GetWireframe()) e->MakeEdges(list, inst, withAttribs, withLiveRef, ref, table);
}

// Appends a marked copy of the body, or nothing when there is no body or the copy fails. `skip`
// and the two unnamed flags play no part in this class's own path.
void ZVSolid::MakeBodies(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs, bool plain,
                         bool, bool, bool withLiveRef, const ZVIndirectEntRef* ref, ZVLiveRefTable* table,
                         bool skip) const {
    // In this mode the base class does the work, and the solid's body is not read here.
    if (plain) {
        ZVEntity::MakeBodies(list, inst, withAttribs, true, true, false, withLiveRef, ref, table, skip);
        return;
    }
    const ZVModellerShape body = GetBody(true);
    if (body.IsNull()) return;
    // The marks below are written onto the shape, so they go on a copy and the solid's own body
    // stays as it was.
    const ZVModellerResult<ZVModellerChange> copy = ZVModellerSolidOps::CopyBody(body);
    if (!copy) {
        ErrorMessage(copy.outcome(), nullptr, GetDocument());
        return;
    }
    if (withAttribs) ZVModellerEntityAttribs::AttachAttribAndModToENTITY(*this, nullptr, copy->body);
    if (withLiveRef) ZVModellerEntityAttribs::AttachLiveRefToENTITY(*this, ref, table, copy->body);
    for (std::size_t i = 0; i < edges_.keys.size(); ++i) {
        if (!IsSmooth(edges_.set.at(i))) continue;
        // The keys belong to the original body. The copy's history translates them, and one edge
        // may have several images or none, so the same key must not be assumed to fit the copy.
        for (int image : copy->history.Images(ZVSubShapeKind::kEdge, edges_.keys[i]))
            ZVModellerAttributes::SetString(ZVModellerBodyKeys::Get(copy->body, ZVSubShapeKind::kEdge, image), kSmooth,
                                            kSmooth);
    }
    if (withLiveRef && ref && table) {
        // Seen through a part reference, the copy's faces and edges name their entities (and keep
        // the marks that leave them out of hidden-line work), so that each line finds its own.
        const ZVModellerAttribTable* marks = GetAttributes();
        // Faces and edges share this loop; `kind` selects the entity list, the owner in the mark
        // table and the history to ask.
        for (const ZVSubShapeKind kind : {ZVSubShapeKind::kFace, ZVSubShapeKind::kEdge}) {
            const bool faces = kind == ZVSubShapeKind::kFace;
            const int count = ZVModellerBodyKeys::Count(body, kind);
            for (int key = 1; key <= count; ++key) {
                const ZVEntity* entity = faces ? static_cast<const ZVEntity*>(GetFaceEntity(key)) : GetEdgeEntity(key);
                const bool noLines =
                    marks && marks->Find({faces ? ZVModellerAttribTable::Owner::kFace : ZVModellerAttribTable::Owner::kEdge,
                                          key},
                                         ZVModellerEntityAttribs::kNoPHL) != nullptr;
                // Either reason is enough to go on: a face or edge without an entity still has to
                // carry its mark.
                if (!entity && !noLines) continue;
                for (int image : copy->history.Images(kind, key)) {
                    const ZVModellerShape sub = ZVModellerBodyKeys::Get(copy->body, kind, image);
                    // ReferenceInput reads this back with GetLiveEnt, so that a line can name the
                    // face or edge it came from.
                    if (entity) ZVModellerEntityAttribs::AttachLiveEnt(sub, *entity);
                    if (noLines)
                        ZVModellerAttributes::SetString(sub, ZVModellerEntityAttribs::kNoPHL,
                                                        ZVModellerEntityAttribs::kNoPHL);
                }
            }
        }
    }
    // Added last, when all the marks are on, so the caller's list does not receive a half-marked
    // body.
    list.push_back(copy->body);
}

// Opens two nested segments, the solid's place under its parent and a fresh one inside it, sets
// them up, closes both and then lets the edges and faces draw themselves. A null instance, a solid
// blanked in the view, a missing parent or a failed segment ends it before any of them draws.
void ZVSolid::AddToDrawInst(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force,
                            ZVAtomSet<ZVEntity>* set, ZVLiveRefTable* table) const {
    if (!inst || ZVDrawInstView::Of(inst)->IsBlanked(this)) return;
    ZVBase* parent = Parent();
    if (!parent) return;
    const long segment = parent->CreateChildSegment(false, this, inst);
    if (segment == 0) return;
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    if (db.OpenSegmentByKey(segment) == kZVGFailed) return;
    const long key = db.OpenSegment("");
    if (key == kZVGFailed) {
        // The outer segment is already open at this point and has to be closed before leaving.
        db.CloseSegment();
        return;
    }
    // Recorded before the faces and edges draw: they find their place under it through the map.
    ZVDrawInstView::Of(const_cast<ZVDrawInst*>(inst))->AddDisplayMap(key, this);
    // A key of 0 means the entity has none to offer, and the segment keeps the number it was
    // opened with.
    if (const long user = GenerateKey(false); user != 0) db.RenumberKey(key, user, false);
    zv_entity_graphics::SetModellingMatrix(GetMatrix());
    // A pass that sorts entities by hidden-line kind draws only the features of a solid, and a
    // solid holds none of its own: its faces and edges are drawn in the plain pass alone.
    const bool plain = !passFlag;
    if (plain) {
        db.SetCallback("draw segment tree=Solid");
        db.SetColor("faces=(gloss=20)");
        // An open solid can be seen from behind, so the setting decides whether its back faces are
        // drawn. For a closed one no culling choice is made here.
        if (!closed_)
            db.SetHeuristics(ZVSolidsSettings::CfgVars().RenderBothSides != 0 ? "no backplane cull"
                                                                              : "backplane cull");
    }
    // Two closes for two opens, inner one first. They come before the test for the plain pass so
    // that the segments are balanced in either kind of pass.
    db.CloseSegment();
    db.CloseSegment();
    if (!plain) return;
    for (ZVEntity* edge : GetEdgeEntities()) edge->AddToDrawInst(inst, passFlag, hlrPass, force, set, table);
    for (ZVSolidFace* face : GetFaces()) face->AddToDrawInst(inst, passFlag, hlrPass, force, set, table);
}

// Adds the solid's rows below the base class's, under the same `item`. Each group gets a row with
// its count, and its members hang from the index InsertItem returned for that row.
int ZVSolid::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVEntity::AddToTree(node, item);
    // The body by the serial the part holds it under (0: held by the solid itself, or none).
    node->InsertItem("Body", item, static_cast<unsigned long>(serial_));
    const std::vector<ZVEntity*> edges = GetEdgeEntities();
    const int edgeRow = node->InsertItem("Edges(" + std::to_string(edges.size()) + ")", item);
    for (ZVEntity* edge : edges) node->AddNode(edgeRow, edge);
    const std::vector<ZVSolidFace*> faces = GetFaces();
    const int faceRow = node->InsertItem("Faces(" + std::to_string(faces.size()) + ")", item);
    for (ZVSolidFace* face : faces) node->AddNode(faceRow, face);
    // The two flags are shown as numbers, 1 for yes and 0 for no.
    node->InsertItem("Closed", item, closed_ ? 1 : 0);
    node->InsertItem("Manifold", item, manifold_ ? 1 : 0);
    const std::vector<ZVEntity*> features = features_.elements();
    // The row is added even for an empty list, and then reads "Features(0)".
    const int featureRow = node->InsertItem("Features(" + std::to_string(features.size()) + ")", item);
    for (ZVEntity* feature : features) node->AddNode(featureRow, feature);
    return 0;
}
