#pragma once
// The drag of a drawing view on its sheet: while a position prompt runs, the view itself follows
// the cursor (its origin goes where the cursor is). Every tentative place is made inside the
// animation's own change scope on the document: Accept keeps what was done to the view since the
// animation was made; an animation that ends without Accept puts the view back as it was, with
// whatever else the command did to it meanwhile.
#include "app/commands/ZVAnim.h"
#include "core/zv_ptr_base.h"
#include "entities/object/zv_experiment.h"

#include <functional>
#include <optional>

class ZVDrawInst;
class ZVEntity;
class ZVPartDoc;

class ZVDrawInstAnim : public ZVAnim {
public:
    // The base point starts at the view's origin on the sheet (the origin when there is no view).
    ZVDrawInstAnim(ZVDrawInst* instance, ZVPartDoc* doc);
    ~ZVDrawInstAnim() override;
    ZVDrawInstAnim(const ZVDrawInstAnim&) = delete;
    ZVDrawInstAnim& operator=(const ZVDrawInstAnim&) = delete;

    // Keeps the changes made since the animation began; later cursor moves change nothing more.
    void Accept();
    bool Accepted() const { return !step_.has_value(); }
    // The view being dragged; null once it is gone.
    ZVDrawInst* GetInstance() const;

    // Where the view's origin goes for a cursor point; without a guide, the cursor point itself
    // (a guide keeps a view on the line it is being lined up along).
    using Guide = std::function<ZVCoord(const ZVCoord&)>;
    void SetGuide(Guide guide) { guide_ = std::move(guide); }

    using ZVAnim::OnEvent;
    // Mouse moves and the toggle key put the view's origin at the cursor and redraw it.
    void OnEvent(int event) override;

private:
    zv_ptr<ZVEntity> instance_;
    Guide guide_;
    std::optional<zv_experiment> step_;
};
