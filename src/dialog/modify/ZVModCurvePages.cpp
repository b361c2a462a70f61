#include "dialog/modify/ZVModCurvePages.h"

#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/object/ZVEntityEditSheet.h"

#include <typeindex>

ZVModLinePage::ZVModLinePage(ZVLine& line) : ZVModPage("Line"), model_(line) {
    AddPoint("start", "Start", model_.start);
    AddPoint("end", "End", model_.end);
}

ZVModPointPage::ZVModPointPage(ZVPoint& point) : ZVModPage("Point"), model_(point) {
    AddPoint("position", "Position", model_.position);
}

ZVModArcPage::ZVModArcPage(ZVArc& arc) : ZVModPage("Arc"), model_(arc) {
    AddNumber("start", "Start angle", model_.start);
    AddNumber("end", "End angle", model_.end);
    AddNumber("radius", "Radius", model_.radius);
    AddPoint("centre", "Centre", model_.centre);
}

ZVModEllipsePage::ZVModEllipsePage(ZVConic& ellipse) : ZVModPage("Ellipse"), model_(ellipse) {
    AddNumber("start", "Start angle", model_.start);
    AddNumber("end", "End angle", model_.end);
    AddNumber("rotation", "Rotation", model_.rotation);
    AddNumber("a", "Semi-axis A", model_.a);
    AddNumber("b", "Semi-axis B", model_.b);
    AddPoint("centre", "Centre", model_.centre);
}

namespace {
template <class Page, class Entity>
ZVEntityEditSheet::Page Make(ZVEntity& entity) {
    auto* e = dynamic_cast<Entity*>(&entity);
    return e ? ZVEntityEditSheet::Page(new Page(*e)) : nullptr;
}
}  // namespace

void ZVModCurvePages::Register() {
    ZVEntityEditSheet::SetPageMaker(typeid(ZVLine), &Make<ZVModLinePage, ZVLine>);
    ZVEntityEditSheet::SetPageMaker(typeid(ZVPoint), &Make<ZVModPointPage, ZVPoint>);
    ZVEntityEditSheet::SetPageMaker(typeid(ZVArc), &Make<ZVModArcPage, ZVArc>);
    ZVEntityEditSheet::SetPageMaker(typeid(ZVConic), [](ZVEntity& entity) -> ZVEntityEditSheet::Page {
        auto* conic = dynamic_cast<ZVConic*>(&entity);
        if (!conic || conic->GetType() != ZVConic::Ellipse) return nullptr;
        return ZVEntityEditSheet::Page(new ZVModEllipsePage(*conic));
    });
}
