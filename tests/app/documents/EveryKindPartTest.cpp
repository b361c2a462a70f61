// Every program that reads parts reads every stored kind of the model. The test builds a design file
// whose part holds one object of every registered kind (a second part gives the part reference and
// the entity reference something to show), checks that nothing registered is missing from it, and
// runs the design-file tool on it: list, dump, and compare with a copy of itself, whose parts'
// stores must write the same bytes.
#include "tests/support/ZVRunProgram.h"

#include <memory>
#include <tuple>
#include "tests/app/DesignFileFixture.h"
#include "app/documents/ZVDFDocTemplate.h"

#include "core/ZVMath.h"
#include "core/curves/ZVConicMath.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/annotations/ZVTarget.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVOleEntity.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVDrawInstAttribMod.h"
#include "entities/drawing/ZVDrawInstTrimMod.h"
#include "entities/drawing/ZVEntityHLR.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/solids/ZVShadow.h"
#include "entities/solids/ZVShell.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/locations/ZVAlongEntLoc.h"
#include "entities/locations/ZVCenterLoc.h"
#include "entities/locations/ZVDiametralLoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVIntersectLoc.h"
#include "entities/locations/ZVMidpointLoc.h"
#include "entities/locations/ZVRadialLoc.h"
#include "entities/object/ZVCopious.h"
#include "entities/object/ZVEntRefMatrix.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVLight.h"
#include "entities/planes/ZVPlane2Ent.h"
#include "entities/planes/ZVPlane2LinePt.h"
#include "entities/planes/ZVPlane3P.h"
#include "entities/planes/ZVPlaneEntPt.h"
#include "entities/planes/ZVPlaneEntity.h"
#include "entities/planes/ZVPlaneTangent.h"
#include "entities/planes/ZVVector2E.h"
#include "entities/planes/ZVVector2P.h"
#include "entities/planes/ZVVectorE.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/dimensions/ZVGenericDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVLdrWitArc.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVText.h"
#include "entities/solids/ZVArcEdge.h"
#include "entities/solids/ZVEllipseEdge.h"
#include "entities/solids/ZVLineEdge.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/ZVSplineEdge.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace {

constexpr const char* kEveryKind = "Every kind";
constexpr const char* kShown = "Shown";

ZVProgramOutcome RunEveryKindTool(const std::string& arguments) {
    return RunProgram(ZV_ZVDTOOL, arguments);
}

std::string EveryKindQuoted(const std::string& s) {
    return "'" + s + "'";
}

zv_ptr<ZVEntity> E(ZVEntity* e) { return zv_ptr<ZVEntity>(e, kPtrDependency); }
zv_ptr<ZVArc> A(ZVArc* a) { return zv_ptr<ZVArc>(a, kPtrDependency); }

// The text entity is made by the annotations built on it; this one only opens its constructor.
class AnyText : public ZVText {
public:
    AnyText() : ZVText(nullptr, ZVTextAttrib(), ZVMatrix(), nullptr, nullptr) {}
};

// The part `shown` gets a level and a line; `part` gets one object of every stored kind, the
// associative ones following its own curves, the references reaching the line of `shown`.
void BuildEveryKind(ZVPartDoc& part, ZVPartDoc& shown) {
    ZVStore& other = shown.GetGDoc(false);
    ZVLevel* otherLevel = other.create<ZVLevel>(nullptr, "Shown", 1, true, true, true);
    shown.GetDatabase()->AddLevel(otherLevel);
    ZVLine* far = other.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 1, 0));
    otherLevel->add_entity(far);

    ZVStore& store = part.GetGDoc(false);
    ZVDatabase* db = part.GetDatabase();
    ZVLevel* level = store.create<ZVLevel>(nullptr, "Everything", 1, true, true, true);
    db->AddLevel(level);
    const ZVEntityAttrib a;
    auto add = [&](auto* e) {
        level->add_entity(e);
        EXPECT_TRUE(e->OnAddToDocument(&part)) << e->type().class_name();
        return e;
    };

    // Curves.
    ZVPoint* point = add(store.create<ZVPoint>(nullptr, a, ZVCoord(1, 2, 3)));
    ZVLine* x = add(store.create<ZVLine>(nullptr, a, ZVCoord(0, 0, 0), ZVCoord(4, 0, 0)));
    ZVLine* y = add(store.create<ZVLine>(nullptr, a, ZVCoord(0, 0, 0), ZVCoord(0, 3, 0)));
    ZVMatrix at;
    at.Translate(ZVCoord(10, 10, 0));
    ZVArc* arc = add(store.create<ZVArc>(nullptr, a, at, 2.0, 0.0, ZVMath::PI));
    g_array<double> ellipse;
    ZVConicMath::GenEllipse(0, 2, 1, ZVCoord(0, 0, 0), ellipse);
    add(store.create<ZVConic>(nullptr, a, at, ZVConic::Ellipse, 0.0, 1.0, ellipse));
    add(store.create<ZVPolyline>(nullptr, a, std::vector<ZVCoord>{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, false, false));
    g_array<double> coeffs;
    const g_array<ZVCoord> nodes = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    ASSERT_EQ(ZVSpline::NodesToCoeffs(nodes, false, false, false, false, ZVCoord(), ZVCoord(), coeffs), 0);
    add(store.create<ZVSpline>(nullptr, a, false, false, coeffs));
    const g_array<ZVCoord> fits = {{0, 0, 1}, {1, 2, 1}, {3, 1, 1}, {4, 3, 1}};
    add(store.create<ZVNURBSpline>(nullptr, a, ZVMatrix(), 3, false, false, fits));

    // Structure: a collection, a composite of a line, a group, an item of copious data.
    add(store.create<ZVCollection>(nullptr, a, ZVMatrix()));
    ZVComposite* composite = add(store.create<ZVComposite>(nullptr, a, "Frame"));
    composite->add_entity(store.create<ZVLine>(nullptr, a, ZVCoord(5, 0, 0), ZVCoord(6, 0, 0)));
    ASSERT_EQ(x->AddToGroup(db->GetGroupByName("Bolts", true)->GetID(), 2), 0);
    const std::uint8_t bytes[] = {1, 2, 255};
    db->add_copious(store.create<ZVCopious>(nullptr, db->AddCopiousType("Pipes"), 0, 3, bytes));

    // Locations, held by the point.
    auto loc = [&](auto* l) {
        EXPECT_TRUE(l->OnAddToDocument(&part)) << l->type().class_name();
        return l;
    };
    auto end = [&](ZVLine* l, bool first) { return store.create<ZVEndEntLoc>(E(l), first, 1, nullptr, nullptr); };
    loc(store.create<ZVLocation>(ZVCoord(3, 4, 5), nullptr, point));
    loc(store.create<ZVEndEntLoc>(E(x), false, 1, nullptr, point));
    loc(store.create<ZVMidpointLoc>(E(x), nullptr, point, 7));
    loc(store.create<ZVAlongEntLoc>(E(x), 0.25, false, false, nullptr, point));
    loc(store.create<ZVCenterLoc>(A(arc), nullptr, point));
    loc(store.create<ZVDiametralLoc>(A(arc), false, 0.0, nullptr, point));
    loc(store.create<ZVRadialLoc>(A(arc), false, ZVMath::PI0_5, nullptr, point));
    loc(store.create<ZVIntersectLoc>(E(x), E(y), 1, 1, 0.0, 0.0, nullptr, point));
    loc(store.create<ZVEntityLoc>(ZVCoord(2, 0, 0), E(x), nullptr, point));

    // Planes and vectors, plain and following the lines.
    ZVPlane* plane = add(store.create<ZVPlane>(nullptr, a, ZVMatrix(), 1.0));
    ZVPlane2Ent* twoLines = nullptr;
    ASSERT_EQ(ZVPlane2Ent::Create(store, nullptr, a, E(x), E(y), 1.0, true, true, twoLines), 0);
    add(twoLines);
    ZVPlaneTangent* tangent = nullptr;
    ASSERT_EQ(ZVPlaneTangent::Create(store, nullptr, a, E(x), 1, 0.5, 0.0, 1.0, tangent), 0);
    add(tangent);
    ZVPlane3P* three = nullptr;
    ASSERT_EQ(ZVPlane3P::Create(store, nullptr, a, end(x, true), end(x, false), end(y, false), 1.0, three), 0);
    add(three);
    ZVPlaneEntPt* through = nullptr;
    ASSERT_EQ(ZVPlaneEntPt::Create(store, nullptr, a, E(x), true, end(y, false), 1.0, through), 0);
    add(through);
    ZVPlane2LinePt* chords = nullptr;
    ASSERT_EQ(ZVPlane2LinePt::Create(store, nullptr, a, E(x), E(y), true, true, end(x, false), 2.0, chords), 0);
    add(chords);
    ZVPlaneEntity* offset = nullptr;
    ASSERT_EQ(ZVPlaneEntity::Create(store, nullptr, a, E(plane), 1.0, 1.5, offset), 0);
    add(offset);
    add(store.create<ZVVector>(nullptr, a, ZVMatrix(), 1.0));
    ZVVectorE* atEnd = nullptr;
    ASSERT_EQ(ZVVectorE::Create(store, nullptr, a, 1.0, true, E(x), 1, 1.0, atEnd), 0);
    add(atEnd);
    ZVVector2E* normal = nullptr;
    ASSERT_EQ(ZVVector2E::Create(store, nullptr, a, 1.0, E(x), E(y), true, true, normal), 0);
    add(normal);
    ZVVector2P* between = nullptr;
    ASSERT_EQ(ZVVector2P::Create(store, nullptr, a, 1.0, end(x, true), end(y, false), between), 0);
    add(between);
    add(store.create<ZVLight>(nullptr, a, ZVCoord(5, 4, 3)));
    db->AddCPlane(store.create<ZVCPlane>(nullptr, "Slanted", store.create<ZVPlane>()));
    db->AddDispView(store.create<ZVDispView>(nullptr, "Close", store.create<ZVPlane>()));

    // A solid, a face of it, and the curves of its edges.
    ZVSolid* solid = add(store.create<ZVSolid>(nullptr));
    store.create<ZVSolidFace>(solid);
    add(store.create<ZVArcEdge>(nullptr, a, ZVMatrix(), 2.0, 0.0, 1.5, false));
    add(store.create<ZVEllipseEdge>(nullptr, a, ZVMatrix(), 0.1, 0.6, ellipse, false));
    add(store.create<ZVLineEdge>(nullptr, a, ZVCoord(0, 0, 0), ZVCoord(3, 4, 0), true));
    const g_array<ZVCoor4D> controls = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}};
    const g_array<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
    add(store.create<ZVSplineEdge>(nullptr, a, ZVMatrix(), 3, false, false, knots, controls, false));
    // A drawing sheet with a level of its own, and a drawing view's two override records.
    ZVLayout* sheet = store.create<ZVLayout>(0.5, 0L, "Sheet 1", "front", true, 420.0, 297.0, false);
    db->add_layout(sheet);
    ZVLevel* sheetLevel = store.create<ZVLevel>(nullptr, "Notes", 1, true, true, true);
    ASSERT_EQ(sheet->AddLevel(sheetLevel), 0);
    // A drawing view on the sheet's level, showing the model's first level.
    ZVDrawInst* view = store.create<ZVDrawInst>(sheetLevel, a, ZVMatrix(), 0.0, 2.0, 1.0, ZVMatrix(),
                                                ZVCoord(0, 0, 0), 0.5, std::uint8_t{1}, std::uint8_t{0}, true,
                                                false, true, "Front");
    sheetLevel->add_entity(view);
    ASSERT_TRUE(view->add_level(level));
    // A hidden-line result of the view, for the first line, with one visible polyline.
    ZVEntityHLR* result = store.create<ZVEntityHLR>(x);
    result->AddLine(ZVHiddenLineKind::kVisible, {{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}});
    ASSERT_TRUE(view->add_hlr(result));
    store.create<ZVDrawInstAttribMod>(ZVAttrib())->Reparent(solid);
    store.create<ZVDrawInstTrimMod>(true, 1, 0.25, false, 1, 1.0)->Reparent(solid);
    // An embedded object's entity (its item is not needed to store it).
    add(store.create<ZVOleEntity>(a, 0u, ZVMatrix(), nullptr, 3.0, 2.0));
    // The text that every annotation is built on.
    add(static_cast<ZVText*>(store.adopt(std::make_unique<AnyText>())));
    ZVNoteAttrib noteAttrib;
    noteAttrib.horzAlign = 1;
    add(store.create<ZVNote>(nullptr, noteAttrib, at, zv_string("Bore \"10\" H7\nDepth 20"), nullptr, nullptr));
    ZVLeader leader(g_array<ZVCoord>{{0, 0, 0}, {5, 2, 0}}, ZVArrowhead());
    leader.AlignArrow();
    add(store.create<ZVLdrWit>(nullptr, ZVTextAttrib(), ZVMatrix(), nullptr, leader, true));
    // A label whose leader follows a line's end, a surface-texture symbol with a leader, and a
    // point target on the other line's end.
    ZVLabel* label =
        add(store.create<ZVLabel>(nullptr, noteAttrib, at, zv_string("Label \"1\""), nullptr, nullptr));
    ZVLeader pointer(g_array<ZVCoord>{{1, 1, 0}, {2, 1, 0}}, ZVArrowhead());
    label->AddLeader(pointer, end(x, false));
    ZVSurfaceTexture::Texts texts{"3.2", "1.6", "0.8", "", "", "", "2"};
    auto* texture =
        add(store.create<ZVSurfaceTexture>(noteAttrib, at, 3, 4, 0, 0.0, texts, nullptr, nullptr, nullptr));
    ZVLeader arrow(g_array<ZVCoord>{{-3, -3, 0}, {-3, -3, 0}}, ZVArrowhead());
    texture->AddLeader(arrow, nullptr);
    add(store.create<ZVTarget>(nullptr, a, ZVMatrix(), nullptr, end(y, false), 2.0, ZVTarget::QuadRing));
    // A welding symbol with a second reference line carrying symbols, and a cutting-plane line.
    auto* weld = add(store.create<ZVWeldingSymbol>(nullptr, ZVTextAttrib(), at, 10.0, 3.0, nullptr));
    WeldRefLine refLine;
    WeldSymbol fillet(WeldSymbol::Fillet, true, true);
    fillet.SetArrowString("6", 0);
    refLine.AddReplaceWeldSymbol(fillet);
    refLine.SetTopTailText("GTAW \"A\"");
    weld->AddRefLine(refLine, -1);
    auto* cut = add(store.create<ZVCuttingPlaneLine>(nullptr, 2, 0, "A", 0, ZVTextAttrib(), ZVEntityAttrib(),
                                                     ZVEntityAttrib(), ZVEntityAttrib(), ZVEntityAttrib(), true, 0.3,
                                                     0.2, ZVMatrix(), nullptr));
    for (const auto& [x, y, use] : {std::tuple{1.0, 0.0, 0}, {0.0, -1.0, 1}, {1.0, -2.0, 0}}) {
        cut->AddPosition(static_cast<unsigned char>(use));
        cut->SetCoord(cut->GetNumPositions() - 1, ZVCoord(x, y, 0));
    }
    // A section view along that line on the sheet, with a plane for each of the line's segments.
    auto* section = store.create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    sheetLevel->add_entity(section);
    section->SetCuttingPlaneLine(cut);
    section->SetSectionedSolids({solid});
    // A polygon mesh, and a shadow cast on the solid.
    const g_array<ZVCoord> meshPoints = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    add(store.create<ZVShell>(nullptr, ZVEntityAttrib(), ZVMatrix(), meshPoints, g_array<int>{4, 0, 1, 2, 3}));
    auto* shadow = add(store.create<ZVShadow>(nullptr));
    const float shadowPoints[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::int32_t shadowFaces[] = {3, 0, 1, 2};
    EXPECT_TRUE(shadow->SetData(9, shadowPoints, 4, shadowFaces, nullptr, solid, nullptr));
    // A datum symbol, and a geometric tolerance naming it, with a datum symbol of its own.
    ZVDatum* datum =
        add(store.create<ZVDatum>(nullptr, ZVTextAttrib(), "A", std::uint8_t{1}, at, nullptr, nullptr));
    ZVGeoTol* tolerance =
        add(store.create<ZVGeoTol>(nullptr, ZVTextAttrib(), 0.5, 0.25, ZVMatrix(), nullptr));
    FeatureControlFrame row(0, ZVSSymbol::TruePosition, ZVSSymbol::Diameter, "0.1", ZVSSymbol::MMC, false,
                            false, false, false, false, false);
    ASSERT_EQ(row.AddDatum(DatumRef(datum, nullptr, ZVSSymbol::MMC, nullptr, "B", 0), -1), 0);
    ASSERT_EQ(tolerance->AddFrame(row, -1), 0);
    ASSERT_EQ(tolerance->SetLeaderType(1), 0);
    tolerance->SetDatum(
        store.create<ZVDatum>(nullptr, ZVTextAttrib(), "C", std::uint8_t{0}, ZVMatrix(), nullptr, nullptr));
    add(store.create<ZVDatumTarget>(nullptr, ZVTextAttrib(), at, nullptr, "6", "A1", std::uint8_t{1},
                                    std::uint8_t{1}, true, false,
                                    store.create<ZVLocation>(ZVCoord(5, -5, 0), nullptr, nullptr), nullptr));
    // A hatch following a closed polyline.
    ZVPolyline* frame = add(store.create<ZVPolyline>(
        nullptr, a, std::vector<ZVCoord>{{20, 0, 0}, {24, 0, 0}, {24, 3, 0}, {20, 3, 0}}, true, false));
    ZVHatch* hatch = add(store.create<ZVHatch>(nullptr, a, ZVMatrix(), nullptr, 17, 0.5, 1.0, ZVHatch::Types{},
                                               false, std::string("Cross")));
    zv_ptr_set<ZVEntity> border;
    border.add(zv_ptr_base(frame, kPtrStandard));
    hatch->SetBorderEntities(border);
    EXPECT_GT(hatch->GetNumLines(), 0u);
    // Dimensions on the part's lines and arc, and the generic one of free parts.
    ZVDimAttrib dim;
    dim.font = "DejaVu Sans";
    add(static_cast<ZVDimension*>(store.adopt(std::make_unique<ZVDimension>())));
    add(store.create<ZVLinearDim>(nullptr, dim, ZVMatrix(), "", "", nullptr, end(x, true), end(x, false), 0, 1.0,
                                  0.0, nullptr, false, 0));
    add(store.create<ZVAngularDim>(nullptr, dim, ZVMatrix(), "", "", nullptr, end(x, true), end(x, false),
                                   end(y, true), end(y, false), true, nullptr));
    add(store.create<ZVCircularDim>(nullptr, dim, ZVMatrix(), "", "", nullptr, zv_ptr<ZVArc>(arc, 6), 4, 0, 1.0,
                                    false, nullptr, ZVCoord(), ZVCoord(), nullptr));
    add(store.create<ZVChamferDim>(nullptr, dim, ZVMatrix(), "", "", nullptr, zv_ptr<ZVLine>(y, 6), 0, 0, 1.0,
                                   nullptr));
    add(store.create<ZVCoordinateDim>(nullptr, dim, ZVMatrix(), 0, 1.0, false, 0.0, 0, nullptr, end(y, false),
                                      nullptr));
    ZVBaseLinearDim* set = add(store.create<ZVBaseLinearDim>(nullptr, dim, ZVMatrix(), nullptr, end(x, true), 2, 0,
                                                              1.0, 0.0, nullptr));
    EXPECT_NE(set->AddDimension(nullptr, "", "", end(y, false), nullptr), nullptr);
    add(store.create<ZVGenericDim>(nullptr, noteAttrib, ZVMatrix(), zv_string("R5"),
                                   g_array<ZVRefLine>{ZVRefLine({0, 0, 0}, {1, 1, 0})}, g_array<ZVRefArc>(),
                                   g_array<ZVArrowhead>{ZVArrowhead()}, nullptr, nullptr));
    add(store.create<ZVLdrWitArc>(nullptr, ZVTextAttrib(), ZVMatrix(), nullptr,
                                  ZVLeaderArc(ZVWitnessArc(ZVCoord(0, 0, 0), 2.0, 0.0, 1.0),
                                              ZVArrowhead(ZVCoord(2, 0, 0), 1.5)),
                                  true));
    // A centre mark on the arc and a centre line between the lines' ends.
    add(store.create<ZVCenterLine>(nullptr, a, ZVS::CL_PointArms, false, 0.25,
                                   store.create<ZVCenterLoc>(A(arc), nullptr, nullptr), nullptr));
    add(store.create<ZVCenterLine>(nullptr, a, ZVS::CL_Aligned, false, 0.1, end(x, true), end(y, false)));
    // A balloon with one leader on the line's end and another stacked against it.
    ZVBalloon* item = add(store.create<ZVBalloon>(nullptr, ZVTextAttrib(), ZVMatrix(), nullptr, 0, 4, 1.5,
                                                  zv_string("12"), zv_string(), nullptr));
    item->SetLocation(0, end(x, false));
    ZVBalloon* stacked = add(store.create<ZVBalloon>(nullptr, ZVTextAttrib(), ZVMatrix(), nullptr, 3, 0, 1.5,
                                                     zv_string("13"), zv_string("2"), nullptr));
    stacked->SetStackingAlign(2);
    (void)stacked->SetBaseLoc(store.create<ZVEntityLoc>(ZVCoord(0, 0, 0), E(item), nullptr, nullptr));
    stacked->SetLeaderType(3);

    // The other part shown here, an entity of it reached through that reference, and an entity
    // seen through a matrix.
    ZVPartRef* head = add(store.create<ZVPartRef>(nullptr, ZVMatrix()));
    // Both parts are of one design file: the reference names the other part alone.
    head->SetReferencedPart("#" + shown.GetPartName(), true);
    EXPECT_EQ(head->LoadRefPart(false), 0);
    EXPECT_EQ(head->GetPartRefDoc(), &shown);
    store.create<ZVIndirectEntRef>(point, head, std::vector<std::uint32_t>{far->GetID()});
    ZVMatrix lifted;
    lifted.Translate(ZVCoord(0, 0, 1));
    store.create<ZVEntRefMatrix>(y, lifted);

    part.NoteState();
    shown.NoteState();
}

// The registered types of the model that have no atom of their own type in the store. ZVBase,
// ZVEntity and ZVEntRef are only ever bases of what is stored.
std::set<std::string> KindsMissingFrom(const ZVStore& store) {
    std::set<const g_type*> present;
    for (GAtom* atom : store.live_atoms()) present.insert(&atom->type());
    std::set<std::string> missing;
    for (const g_type* t : g_type::registered()) {
        if (!t->is_a(ZVBase::Type) || t == &ZVBase::Type || t == &ZVEntity::Type || t == &ZVEntRef::Type) continue;
        if (!present.count(t)) missing.insert(t->class_name());
    }
    return missing;
}

}  // namespace

TEST_F(DesignFileTest, TheDesignFileToolReadsAPartOfEveryStoredKind) {
    const std::string path = Path("every kind.zvd");
    std::size_t entities = 0;
    {
        ZVDFDocTemplate docs;  // what finds the part a reference shows
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart(kEveryKind, ZVDesignFileDoc::OpenOrCreate);
        auto shown = file->OnOpenPart(kShown, ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(part.ok() && shown.ok());
        BuildEveryKind(**part, **shown);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(KindsMissingFrom((*part)->GetGDoc(false)), std::set<std::string>{});
        for (ZVEntity* e = (*part)->GetDatabase()->GetNextEntity(nullptr); e;
             e = (*part)->GetDatabase()->GetNextEntity(e))
            ++entities;
        ASSERT_TRUE(file->SaveAs(path).ok());
    }
    // Read back here first: what the tool is about to read holds every kind.
    {
        auto file = OpenFile(path, false);
        ASSERT_TRUE(file);
        auto part = file->OnOpenPart(kEveryKind);
        ASSERT_TRUE(part.ok()) << part.error().message;
        EXPECT_EQ(KindsMissingFrom((*part)->GetGDoc(false)), std::set<std::string>{});
    }

    const ZVProgramOutcome list = RunEveryKindTool("list " + EveryKindQuoted(path));
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find(std::string(kEveryKind) + "/"), std::string::npos) << list.output;

    const ZVProgramOutcome dump =
        RunEveryKindTool("dump " + EveryKindQuoted(path) + " " + EveryKindQuoted(kEveryKind));
    ASSERT_EQ(dump.status, 0) << dump.output;
    std::size_t dumped = 0;
    for (std::size_t at = dump.output.find("\nentity "); at != std::string::npos;
         at = dump.output.find("\nentity ", at + 1))
        ++dumped;
    EXPECT_EQ(dumped, entities) << dump.output;
    EXPECT_NE(dump.output.find(" text \"Bore \\\"10\\\" H7\\nDepth 20\"\n"), std::string::npos) << dump.output;
    EXPECT_NE(
        dump.output.find("\nlayout \"Sheet 1\" paper 7 16.535433070866144 x 11.692913385826772 in scale 0.5 "
                         "instances 2\n"
                         "instance \"Front\" at 0 0 rotation 0 scale 0.5 rendering 1 levels 1 results 1\n"
                         "instance \"\" at 0 0 rotation 0 scale 1 rendering 2 levels 0 results 0\n"
                         "section view \"\" planes 1 solids 1 other 0 hatches 0 entities 0 recut 1\n"),
        std::string::npos)
        << dump.output;

    const std::string copy = Path("copy.zvd");
    std::filesystem::copy_file(path, copy);
    const ZVProgramOutcome compare =
        RunEveryKindTool("compare " + EveryKindQuoted(path) + " " + EveryKindQuoted(copy));
    EXPECT_EQ(compare.status, 0) << compare.output;
    EXPECT_NE(compare.output.find(std::string(kEveryKind) + ": same"), std::string::npos) << compare.output;
    EXPECT_NE(compare.output.find(std::string(kShown) + ": same"), std::string::npos) << compare.output;
}

// A wrong command line is named before the usage; asking for help is no failure.
TEST(DesignFileTool, AWrongCommandLineIsNamedAndHelpIsNoFailure) {
    ExpectCommandLines(ZV_ZVDTOOL, {
        {"--help", 0, "usage:"},
        {"frob x", 2, "unknown command \"frob\""},
        {"dump only-a-file.zvd", 2, "dump: wrong number of arguments"},
        {"save x.zvd --backups many", 2, "--backups needs a whole number of 0 or more, not \"many\""},
        {"save x.zvd --backups", 2, "option --backups needs a value"},
        {"save x.zvd --colour red", 2, "unknown option --colour"},
    });
}
