/*
 * Builds a nameless segment tree under "?Include Library" and keeps the key of each segment, so
 * later calls reopen segments by key. Nesting follows scope: a segment opened while another is
 * still open becomes its child, which makes the braces in the constructor part of the tree's
 * shape. Copies hold the same keys, so emptying the drawing or the axes through one copy changes
 * it for all of them.
 */
#include "display/HBaseModel.h"

#include "display/ZVDisplayAttributes.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"

// Holds just the three top segments; the others hang below them and go with them. The model goes
// before the construction-plane container, whose segment it includes.
struct HBaseModel::Owner {
    Owner(long r, long m, long c) : refModel(r), model(m), cplaneAxes(c) {}
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    long refModel, model, cplaneAxes;
    ~Owner()
    {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        // A key that is zero or no longer names a segment is passed over.
        for (long key : {refModel, model, cplaneAxes})
            if (key != 0 && db.KindOf(key) == ZVGKeyKind::Segment) db.DeleteByKey(key);
    }
};

namespace {

void InheritVisibility(ZVGraphicsDB& db)
{
    db.UnsetVisibility("faces, text, edges, lights");
}

}  // namespace

HBaseModel::HBaseModel()
{
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment library("?Include Library");
    {
        ZVOpenSegment container("");
        m_cplaneAxes = container.Key();
        {
            ZVOpenSegment corner("");
            m_cplaneCorner = corner.Key();
            db.IncludeSegment("?CPlaneCorner");
        }
        ZVOpenSegment model("");
        m_cplaneModel = model.Key();
        InheritVisibility(db);
        db.IncludeSegment("?CPlaneModel");
        db.SetTextFont("name=stroked");
        db.SetCallback("draw segment tree=ModelAxis");
    }
    {
        ZVOpenSegment ref("");
        m_refModel = ref.Key();
    }
    // Stays open to the end of the constructor, so the axes and the construction plane become its
    // children.
    ZVOpenSegment model("");
    m_model = model.Key();
    InheritVisibility(db);
    db.SetTextFont("size = 1.0 oru, transforms = on");
    {
        ZVOpenSegment axes("");
        m_modelAxis = axes.Key();
        {
            ZVOpenSegment world("");
            m_worldAxesInModel = world.Key();
            db.IncludeSegment("?WorldModel");
            db.SetTextFont("name=stroked");
            db.SetCallback("draw segment tree=ModelAxis");
        }
        ZVOpenSegment cplane("");
        m_cplaneAxesInModel = cplane.Key();
        // Needs m_cplaneModel, which is why the container is built first.
        db.IncludeSegmentByKey(m_cplaneModel);
    }
    ZVOpenSegment cplane("");
    m_cplane = cplane.Key();
    {
        ZVOpenSegment grid("");
        m_grid = grid.Key();
        db.SetVisibility("everything = off, markers = on");
        db.SetSelectability("everything = off");
        db.SetColorByIndex("markers", 65);
        db.SetMarkerSymbol(".");
        db.SetMarkerSize(0.05f);
        HC_Draw_On_Top();
        db.SetCallback("draw segment tree=GridTest");
    }
    // Opened while the construction plane is still open, so it lies beside the grid below
    // m_cplane.
    ZVOpenSegment snap("");
    m_snap = snap.Key();
    db.SetVisibility("everything = off");
    db.SetSelectability("everything = off");
    db.SetRenderingOptions("attribute lock = visibility");

    owner_ = std::make_shared<Owner>(m_refModel, m_model, m_cplaneAxes);
}

HBaseModel::~HBaseModel() = default;

void HBaseModel::Flush()
{
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment model(m_model);
    if (model.Key() == kZVGFailed) return;
    // The entity segments and the model segment's own geometry go; the axes and the construction
    // plane (grid, snap) stay, so that every key this object hands out still names a segment.
    db.FlushContents(".", "geometry");
    // With two entity segments the model has four children, and two are deleted. Grid and snap
    // survive through their parent, m_cplane.
    for (long child : db.Children(m_model))
        if (child != m_modelAxis && child != m_cplane) db.DeleteByKey(child);
}

void HBaseModel::FlushAxes()
{
    ZVOpenSegment axes(m_modelAxis);
    // Just the includes go; the world axes keep their font and callback, so IncludeAxes need not
    // set them again.
    if (axes.Key() != kZVGFailed) ZVDisplayDB::Get().FlushContents("...", "includes");
}

void HBaseModel::IncludeAxes()
{
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        ZVOpenSegment world(m_worldAxesInModel);
        if (world.Key() != kZVGFailed) db.IncludeSegment("?WorldModel");
    }
    ZVOpenSegment cplane(m_cplaneAxesInModel);
    if (cplane.Key() != kZVGFailed) db.IncludeSegmentByKey(m_cplaneModel);
}
