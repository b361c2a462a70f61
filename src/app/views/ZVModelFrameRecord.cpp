/*
 * Carries a model frame's layout, its viewports' records and their render modes between an archive
 * and the frame, which is reached only through Target. Reading the frame's record shows the stored
 * layout first and then asks the frame again for its viewports, since those are the ones that
 * receive the records that follow. The render modes are handled apart from this and change no
 * layout.
 */
#include "app/views/ZVModelFrameRecord.h"

#include "app/views/ZVModelViewCore.h"
#include "platform/storage/ZVArchive.h"

#include <algorithm>
#include <string>

void ZVModelFrameRecord::Write(ZVArchive& ar, const Target& frame) {
    unsigned layout = 0;
    ZVModelViewCore* views[4] = {nullptr, nullptr, nullptr, nullptr};
    int tabWidth = 0;
    frame.GetVPLayout(layout, views, tabWidth);
    ar.WriteInt(static_cast<std::int32_t>(layout));
    ar.WriteInt(tabWidth);
    for (ZVModelViewCore* view : views) ar.WriteByte(view ? 1 : 0);
    for (ZVModelViewCore* view : views)
        if (view) view->Serialize(ar);
}

void ZVModelFrameRecord::Read(ZVArchive& ar, Target& frame) {
    const std::uint32_t layout = ar.ReadDWord();
    std::int32_t tabWidth = ar.ReadInt();
    std::uint8_t present[4];
    for (std::uint8_t& p : present) p = ar.ReadByte();
    if (ar.Failed()) return;
    // The layout is written signed and read unsigned, so a stored -1 arrives as 4294967295 and is
    // refused here too.
    if (layout > 7) {
        ar.Fail("the viewport layout " + std::to_string(layout) + " does not exist");
        return;
    }
    if (tabWidth < -kMaxTabWidth || tabWidth > kMaxTabWidth) tabWidth = -1;
    // Each flag turns into a view number: true becomes 1, false becomes 0.
    frame.LayoutViewports(layout, present[0] != 0, present[1] != 0, present[2] != 0, present[3] != 0, tabWidth);
    unsigned shown = 0;
    ZVModelViewCore* views[4] = {nullptr, nullptr, nullptr, nullptr};
    int width = 0;
    frame.GetVPLayout(shown, views, width);
    for (int i = 0; i < 4; ++i) {
        if (!present[i]) continue;
        // Skipping the whole record keeps the next viewport's reading aligned with its own bytes.
        if (views[i])
            views[i]->Serialize(ar);
        else
            (void)ar.ReadBytes(ZVModelViewCore::kRecordBytes);
        if (ar.Failed()) return;
    }
}

void ZVModelFrameRecord::WriteRenderModes(ZVArchive& ar, const Target& frame) {
    unsigned layout = 0;
    ZVModelViewCore* views[4] = {nullptr, nullptr, nullptr, nullptr};
    int tabWidth = 0;
    frame.GetVPLayout(layout, views, tabWidth);
    // A negative mode is stored as 0, which reading passes over.
    for (ZVModelViewCore* view : views) ar.WriteInt(view ? std::max(view->GetRenderMode(), 0) : 0);
}

void ZVModelFrameRecord::ReadRenderModes(ZVArchive& ar, Target& frame) {
    unsigned layout = 0;
    ZVModelViewCore* views[4] = {nullptr, nullptr, nullptr, nullptr};
    int tabWidth = 0;
    frame.GetVPLayout(layout, views, tabWidth);
    for (ZVModelViewCore* view : views) {
        // Read before the viewport is tested, so that an empty position still uses up its int32.
        const std::int32_t mode = ar.ReadInt();
        if (ar.Failed()) return;
        if (view && mode >= 1 && mode <= 9 && mode != view->GetRenderMode()) view->SetRenderMode(mode);
    }
}
