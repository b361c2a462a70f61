// ZVPartDoc: the rubber-band stack. Prompts push a record before they wait, redraw the newest on
// every cursor move into the view's construction segment, and pop it when they end; a nested
// prompt's record hides the outer one until it is popped.
#include "entities/document/ZVPartDoc.h"

#include "core/ZVCoord.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/drawing/ZVPartView.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTiny = 4.440892098500626e-16;  // 2^-51
constexpr double kHeightTolerance = 1e-8;

// Frame and shape of each accepted rubber-band type; any other type has frame 0 (nothing drawn).
ZVPartDoc::RbCtrl RecordOfType(int type) {
    struct Row {
        int type, frame, shape;
    };
    static const Row kTypes[] = {{2, 1, 0},  {3, 1, 1},  {4, 1, 2},  {5, 1, 3},  {6, 1, 5},
                                 {7, 1, 6},  {8, 1, 7},  {9, 1, 8},  {10, 2, 1}, {11, 2, 2},
                                 {12, 2, 3}, {13, 2, 6}, {14, 2, 7}, {15, 2, 8}, {18, 3, 6}};
    ZVPartDoc::RbCtrl rb;
    for (const Row& r : kTypes)
        if (r.type == type) {
            rb.frame = r.frame;
            rb.shape = r.shape;
        }
    return rb;
}

bool Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// Which fraction of the box's length and height lies left of and below the justified point.
void Justification(int value, double& fx, double& fy) {
    switch (value) {
        case 0:
            fx = 0.5, fy = 1.0;
            break;  // top centre
        case 1:
            fx = 1.0, fy = 1.0;
            break;  // top right
        case 2:
            fx = 0.0, fy = 0.5;
            break;  // middle left
        case 3:
            fx = 0.5, fy = 0.5;
            break;  // centre
        case 4:
            fx = 1.0, fy = 0.5;
            break;  // middle right
        case 5:
            fx = 0.0, fy = 0.0;
            break;  // bottom left
        case 6:
            fx = 0.5, fy = 0.0;
            break;  // bottom centre
        case 7:
            fx = 1.0, fy = 0.0;
            break;  // bottom right
        default:
            fx = 0.0, fy = 1.0;
            break;  // top left
    }
}

// Draws points given in the rubber band's frame: taken back to active space, then to display.
class FrameDrawer {
public:
    FrameDrawer(const ZVPartDoc& doc, const ZVMatrix& frame) : doc_(doc), frame_(frame) {}
    HPoint Point(const ZVCoord& local) const {
        ZVCoord p = local;
        frame_.Multiply(p);
        return Display(p);
    }
    HPoint Display(ZVCoord p) const {
        doc_.ActiveToDisplay(p);
        return HPoint::FromDoubles(p.x(), p.y(), p.z());
    }
    void Polyline(const std::vector<ZVCoord>& local) const {
        std::vector<HPoint> pts;
        for (const ZVCoord& p : local) pts.push_back(Point(p));
        if (AllFinite(pts)) ZVDisplayDB::Get().InsertPolyline(pts);
    }
    // An arc through the angles s, s + w/2 and s + w (radians) about `centre` in the frame's XY plane.
    void Arc(const ZVCoord& centre, double r, double s, double w) const {
        if (std::fabs(w) <= kTiny) return;  // the three points would coincide
        std::vector<HPoint> pts;
        for (double t : {s, s + w / 2, s + w})
            pts.push_back(Point(centre + ZVCoord(r * std::cos(t), r * std::sin(t), 0.0)));
        if (AllFinite(pts)) ZVDisplayDB::Get().InsertCircularArc(pts[0], pts[1], pts[2]);
    }
    void Circle(const ZVCoord& c, double r) const {
        const HPoint a = Point(ZVCoord(c.x() + r, c.y(), c.z())), b = Point(ZVCoord(c.x(), c.y() + r, c.z())),
                     d = Point(ZVCoord(c.x() - r, c.y(), c.z()));
        if (AllFinite({a, b, d})) ZVDisplayDB::Get().InsertCircle(a, b, d);
    }
    static bool AllFinite(const std::vector<HPoint>& pts) {
        for (const HPoint& p : pts)
            if (!p.IsFinite()) return false;
        return true;
    }

private:
    const ZVPartDoc& doc_;
    const ZVMatrix& frame_;
};

}  // namespace

void ZVPartDoc::StartRubberband(int type, const std::vector<ZVCoord>* points, int value) {
    FlushWindowspace();
    RbCtrl rb = RecordOfType(type);
    if (points) rb.points = *points;
    rb.value = value;
    rubberbands_.insert(rubberbands_.begin(), std::move(rb));
}

void ZVPartDoc::StopRubberband() {
    FlushWindowspace();
    if (!rubberbands_.empty()) rubberbands_.erase(rubberbands_.begin());
}

void ZVPartDoc::UpdateRubberband(ZVPartView* view, const ZVCoord& cursor) {
    if (!view || rubberbands_.empty() || rubberbands_.front().frame == 0) return;
    const RbCtrl& rb = rubberbands_.front();
    const long key = view->GetConstructionKey();
    if (!key || !Finite(cursor)) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();

    ZVMatrix frame;
    if (rb.frame == 2) {
        if (GetActiveCPlaneMatrix(frame) != 0) view->GetDisplayMatrix(frame);
    } else {
        view->GetDisplayMatrix(frame);
    }
    ZVCoord anchor = rb.points.empty() ? ZVCoord() : rb.points.front();
    if (rb.frame == 3) {
        // The anchor's x and y are a size in pixels: measured as a world vector in the view and
        // taken into the display frame. A view that cannot convert draws nothing.
        ZVCoord p0(0, 0, 0), p1(anchor.x(), anchor.y(), anchor.z());
        if (!view->Convert(ZVPartView::Space::Pixels, ZVPartView::Space::World, p0) ||
            !view->Convert(ZVPartView::Space::Pixels, ZVPartView::Space::World, p1))
            return;
        ZVCoord d = p1 - p0;
        frame.VectorDivide(d);
        anchor = ZVCoord(d.x(), d.y(), anchor.z());
    }
    if (!Finite(anchor)) return;
    const ZVCoord second = rb.points.size() > 1 ? rb.points[1] : ZVCoord();
    // Anchor and cursor in the frame.
    ZVCoord a = anchor, c = cursor;
    frame.Divide(a);
    frame.Divide(c);
    const FrameDrawer draw(*this, frame);

    {
        ZVOpenSegment open(key);
        if (open.Key() == kZVGFailed) return;
        db.FlushContents("...", "geometry");
        db.SetColorByIndex("geometry", 67);
        switch (rb.shape) {
            case 0:
                db.InsertLine(draw.Display(anchor), draw.Display(cursor));
                break;
            case 1:
                draw.Polyline({ZVCoord(a.x(), a.y(), a.z()), ZVCoord(a.x(), c.y(), a.z()),
                               ZVCoord(c.x(), c.y(), a.z()), ZVCoord(c.x(), a.y(), a.z()),
                               ZVCoord(a.x(), a.y(), a.z())});
                break;
            case 2:
            case 3: {
                const double r = std::hypot(a.x() - c.x(), a.y() - c.y());
                if (!(r > kTiny) || !std::isfinite(r)) break;
                if (rb.shape == 2)
                    draw.Arc(a, r, second.x(), second.y());
                else
                    draw.Circle(a, r);
                break;
            }
            case 5: {
                db.InsertLine(draw.Display(cursor), draw.Display(cursor + anchor));
                break;
            }
            case 6: {
                const double length = anchor.x(), height = anchor.y();
                double fx = 0, fy = 0;
                Justification(rb.value, fx, fy);
                const double x0 = c.x() - fx * length, y0 = c.y() - fy * height;
                std::vector<ZVCoord> box = {ZVCoord(x0, y0, c.z()), ZVCoord(x0 + length, y0, c.z()),
                                            ZVCoord(x0 + length, y0 + height, c.z()),
                                            ZVCoord(x0, y0 + height, c.z()), ZVCoord(x0, y0, c.z())};
                const double angle = ZVMath::Normalize(anchor.z() * std::numbers::pi / 180.0);
                if (std::fabs(angle) > kTiny) {
                    const double cs = std::cos(angle), sn = std::sin(angle);
                    for (ZVCoord& p : box) {
                        const double dx = p.x() - c.x(), dy = p.y() - c.y();
                        p = ZVCoord(c.x() + dx * cs - dy * sn, c.y() + dx * sn + dy * cs, c.z());
                    }
                }
                draw.Polyline(box);
                break;
            }
            case 7:
            case 8: {
                const double r = anchor.x();
                if (!(std::fabs(r) > kTiny)) break;
                if (rb.shape == 7)
                    draw.Arc(c, r, second.x(), second.y());
                else
                    draw.Circle(c, r);
                break;
            }
            default:  // 4 and anything else: nothing
                break;
        }
        // Off the plane: the cursor's foot on the anchor's plane, and the line down to it.
        if (rb.frame == 2 && rb.shape >= 1 && rb.shape <= 3 && std::fabs(c.z() - a.z()) > kHeightTolerance) {
            ZVOpenSegment projection("Projection");
            db.SetColorByIndex("geometry", 68);
            db.SetMarkerSymbol("/\\");
            db.SetLinePattern("- -");
            db.SetEdgePattern("- -");
            const HPoint foot = draw.Point(ZVCoord(c.x(), c.y(), a.z()));
            db.InsertMarker(foot);
            db.InsertLine(draw.Display(cursor), foot);
        }
    }
    view->UpdateView();
}
