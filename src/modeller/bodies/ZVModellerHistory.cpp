/*
 * Records, for each face and edge key of an old body, which keys stand for it in the new body. A
 * history is filled once, either as the identity by Unchanged or from the kernel's own record by
 * ZVModellerHistoryAccess::From, and is then read through Images. Both fill two tables indexed by
 * old key less one, sized to the old body's counts, so a key with an empty list is gone while
 * OldCount still counts it.
 */
#include "modeller/bodies/ZVModellerHistory.h"

#include <TopTools_ListOfShape.hxx>

#include <algorithm>
#include <utility>

#include "modeller/detail/ZVModellerHistoryAccess.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

// Returns a reference into the history being built, so that one loop can fill both tables.
std::vector<std::vector<int>>& Side(std::vector<std::vector<int>>& faces,
                                    std::vector<std::vector<int>>& edges, ZVSubShapeKind kind) {
    return kind == ZVSubShapeKind::kFace ? faces : edges;
}

}  // namespace

ZVModellerHistory ZVModellerHistory::Unchanged(const ZVModellerShape& body) {
    ZVModellerHistory history;
    for (ZVSubShapeKind kind : {ZVSubShapeKind::kFace, ZVSubShapeKind::kEdge}) {
        auto& side = Side(history.faces_, history.edges_, kind);
        const int count = ZVModellerBodyKeys::Count(body, kind);
        side.resize(static_cast<std::size_t>(count));
        for (int key = 1; key <= count; ++key) side[static_cast<std::size_t>(key - 1)] = {key};
    }
    return history;
}

const std::vector<int>& ZVModellerHistory::Images(ZVSubShapeKind kind, int oldKey) const {
    // One shared empty list gives Images something lasting to refer to when the key is out of
    // range, key 0 included.
    static const std::vector<int> kNone;
    const auto& side = kind == ZVSubShapeKind::kFace ? faces_ : edges_;
    if (oldKey < 1 || oldKey > static_cast<int>(side.size())) return kNone;
    return side[static_cast<std::size_t>(oldKey - 1)];
}

int ZVModellerHistory::OldCount(ZVSubShapeKind kind) const {
    return static_cast<int>((kind == ZVSubShapeKind::kFace ? faces_ : edges_).size());
}

ZVModellerHistory ZVModellerHistoryAccess::From(const ZVModellerShape& oldBody,
                                                const ZVModellerShape& newBody,
                                                const Handle(BRepTools_History) & kernel) {
    ZVModellerHistory history;
    for (ZVSubShapeKind kind : {ZVSubShapeKind::kFace, ZVSubShapeKind::kEdge}) {
        auto& side = Side(history.faces_, history.edges_, kind);
        const int count = ZVModellerBodyKeys::Count(oldBody, kind);
        side.resize(static_cast<std::size_t>(count));
        for (int key = 1; key <= count; ++key) {
            const ZVModellerShape old = ZVModellerBodyKeys::Get(oldBody, kind, key);
            const TopoDS_Shape& oldShape = ZVModellerShapeAccess::Shape(old);
            std::vector<int>& images = side[static_cast<std::size_t>(key - 1)];
            // A removed shape keeps its empty list, which is how Images reports that it is gone.
            if (!kernel.IsNull() && kernel->IsRemoved(oldShape)) continue;
            const TopTools_ListOfShape* modified = nullptr;
            // Without a kernel history, or with one that modified nothing, the pointer stays null
            // and the old shape itself is looked up in the new body.
            if (!kernel.IsNull() && kernel->HasModified()) modified = &kernel->Modified(oldShape);
            // An empty list means the kernel recorded no change for this shape. When the list has
            // images but none of them is found in the new body, the old key counts as gone; the
            // old shape is not tried as well.
            if (modified != nullptr && !modified->IsEmpty()) {
                for (const TopoDS_Shape& image : *modified) {
                    const int newKey = ZVModellerBodyKeys::KeyOf(newBody, ZVModellerShapeAccess::Wrap(image));
                    // KeyOf gives 0 for an image that did not reach the new body, and two images
                    // can lead to the same key; neither may add an entry.
                    if (newKey != 0 && std::find(images.begin(), images.end(), newKey) == images.end())
                        images.push_back(newKey);
                }
            } else if (const int same = ZVModellerBodyKeys::KeyOf(newBody, old); same != 0) {
                images.push_back(same);
            }
            // A single image needs no order, so its area or length is not measured.
            if (images.size() > 1) {
                std::vector<std::pair<double, int>> sized;
                for (int image : images)
                    sized.emplace_back(ZVModellerBodyKeys::Size(newBody, kind, image), image);
                // Largest first; equal sizes in key order, so the outcome does not depend on the kernel's
                // order.
                std::sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) {
                    // Sizes 4, 9 and 4 for keys 7, 3 and 2 come out as 3, 2, 7.
                    return a.first != b.first ? a.first > b.first : a.second < b.second;
                });
                for (std::size_t i = 0; i < sized.size(); ++i) images[i] = sized[i].second;
            }
        }
    }
    return history;
}
