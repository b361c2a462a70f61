// The view history of a part view: the cameras it showed, saved at large view changes, and the
// back and forward commands that step through them.
#include "app/views/ZVPartViewCore.h"

#include "display/HBaseView.h"
#include "entities/document/ZVPartDoc.h"

namespace {
constexpr unsigned kBack = 43602, kForward = 43605;
constexpr std::size_t kMaxSavedViews = 17;
}  // namespace

void ZVPartViewCore::SaveCurrentView(bool always) {
    if (!always && viewSaved_) return;
    const std::optional<ZVGCamera> camera = SceneCamera();
    if (!camera) return;
    viewSaved_ = true;
    // Saving drops the views ahead of the current one, and the oldest when the list is full.
    saved_.resize(static_cast<std::size_t>(current_ + 1));
    if (saved_.size() >= kMaxSavedViews) {
        saved_.erase(saved_.begin());
        --current_;
    }
    Camera c;
    c.position = camera->position;
    c.target = camera->target;
    c.up = camera->up;
    c.width = camera->fieldWidth;
    c.height = camera->fieldHeight;
    c.projection = camera->perspective ? "perspective" : "orthographic";
    c.viewNumber = GetViewNumber();
    saved_.push_back(c);
    ++current_;
}

void ZVPartViewCore::SetToCurrentView() {
    if (current_ < 0 || current_ >= static_cast<int>(saved_.size())) return;
    const Camera& c = saved_[static_cast<std::size_t>(current_)];
    ZVGCamera camera;
    camera.position = c.position;
    camera.target = c.target;
    camera.up = c.up;
    camera.fieldWidth = c.width;
    camera.fieldHeight = c.height;
    camera.perspective = c.projection == "perspective";
    if (!PutSceneCamera(camera)) return;
    Update();
    if (document_ && !document_->GetActiveCPlane()) document_->UpdateToCPlane();
}

void ZVPartViewCore::OnViewBack() {
    RunViewCommand(kBack, [this] {
        if (current_ <= 0) return;
        SaveCurrentView(false);
        --current_;
        SetToCurrentView();
    });
}

void ZVPartViewCore::OnViewForward() {
    RunViewCommand(kForward, [this] {
        if (current_ >= static_cast<int>(saved_.size()) - 1) return;
        ++current_;
        SetToCurrentView();
    });
}
