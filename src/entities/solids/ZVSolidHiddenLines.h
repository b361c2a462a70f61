#pragma once
// Between the program's entities and the hidden-line job: what a view hands the job (each solid's body
// with its face and edge entities as the sources of their lines, wireframe curves as wire bodies), and
// how the job's lines come back as curve entities.
#include <vector>

#include "entities/object/ZVEntity.h"
#include "modeller/display/ZVHiddenLines.h"

class ZVAttrib;
class ZVDrawInstView;
class ZVLiveRefLinks;
class ZVSolid;
class ZVStore;

class ZVSolidHiddenLines {
public:
    // Face and edge attributes of a body's table that the job reads.
    static constexpr const char* kNoHiddenLines = "ZVNOPHL";
    static constexpr const char* kSmooth = "ZVSMOOTH";

    // A solid as the job takes it: its body (read first when it is not loaded), the solid as the source
    // of whatever has no entity of its own, each face and edge entity the source of its face or edge,
    // and the body table's "ZVNOPHL" and "ZVSMOOTH" marks. An edge entity the view blanks shows nothing.
    // A null shape when the solid has no body.
    static ZVHiddenLineJob::Body SolidInput(const ZVSolid& solid, const ZVDrawInstView* view);

    // Hands the job what the view shows of the entities: nothing of an entity the view leaves out or
    // blanks; a solid's body; with `withCurves`, each other entity that takes part in hidden-line
    // removal as wire bodies of its edges (each edge its own body, so that a failure loses only it); a part
    // reference the bodies and wires of what its part shows, placed, with the reference as their source.
    // Returns how many bodies went in; a body the job refuses is left out.
    // With `links`, what a part reference shows stands for itself instead: each body and wire for the
    // entity of the referenced part it was made from, each face and edge of a solid for its face or
    // edge entity, all with their way in through the references (kept in `links`, which the lines
    // then name and which must outlive them).
    static int CollectBodiesAndEdges(const std::vector<const ZVEntity*>& entities, const ZVDrawInstView* view,
                                     ZVHiddenLineJob& job, bool withCurves, ZVLiveRefLinks* links = nullptr);

    // The curve entity of an edge, made in the store under `parent` with the attributes: a line, a circle
    // or arc (an ellipse of ratio 1), a conic for any other ellipse, a NURBS spline for the rest. With
    // `flatten` the edge's plan on z = 0 is taken. Null, and nothing made, for an edge of no length (or a
    // plan of none) and a shape that is no edge with a curve.
    static ZVEntity* EdgeToEntity(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib,
                                  const ZVModellerShape& edge, bool flatten);

    // The curve entity of an edge that carries the display texts of its source ("ZVAttr", "ZVAttrMod",
    // read as ZVModellerEntityAttribs::GetAttribAndModFromENTITY reads them). With `honourOverrides`,
    // each of colour, style, width and pen that the drawing view's attributes `view` set themselves
    // (their flag's bit 0 clear) takes the view's value, unless the edge is marked to keep its own
    // ("ZVDontOverrideAttr"); then every field of the override text that is not 255 wins. As
    // EdgeToEntity otherwise.
    static ZVEntity* MakeEntityFromEdge(ZVStore& store, ZVBase* parent, const ZVModellerShape& edge, bool flatten,
                                        bool honourOverrides, const ZVAttrib* view);

    // The job's edges as curve entities, each with the net attributes of the entity it came from (the
    // source's entity pointer must be a live ZVEntity), appended to `made`. Returns how many were made.
    static int MakeEntitiesFromEdges(ZVStore& store, ZVBase* parent, const std::vector<ZVHiddenLineEdge>& edges,
                                     bool flatten, std::vector<ZVEntity*>& made);
};
