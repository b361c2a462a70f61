#pragma once
// What the mask tests share: entities that report a chosen mask kind (and classes standing for
// texts and dimensions, known to the masks by class name), a part with nested levels, a recorder
// into a scratch file, and the static masks put back to their start-up state around each test.
#include "app/commands/ZVMask.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVMacroRecorder.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVPartFixture.h"

#include <fstream>
#include <memory>
#include <string>

// Registers the stored types below (zv_test's TYPES).
void RegisterMaskTestTypes();

class MaskTestEntity : public zv_stored<MaskTestEntity, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZVTEST", "MaskTestEntity", "MTE", 1};
    MaskTestEntity() = default;
    MaskTestEntity(ZVBase* parent, const ZVEntityAttrib& a, int kind) : zv_stored(parent, a), kind_(kind) {}
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(kind_); }

private:
    int kind_ = 0;
};
// A note stands for the text classes, a linear dimension for the dimensions (kinds 9 and 14).
class MaskTestText : public zv_stored<MaskTestText, MaskTestEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZVTEST", "ZVText", "MTX", 1};
    using zv_stored::zv_stored;
};
class MaskTestDimension : public zv_stored<MaskTestDimension, MaskTestText> {
public:
    static constexpr g_type_tag kStoredAs{"ZVTEST", "ZVDimension", "MTD", 1};
    using zv_stored::zv_stored;
};

struct MaskAttrib {
    unsigned char colour = 255, style = 255, width = 255, pen = 255;
};

class MaskFixture : public ZVHeadlessFixture {
protected:
    MaskFixture() { ResetMasks(); }
    ~MaskFixture() override {
        if (ZVWinApp::Recorder()) ZVWinApp::Recorder()->Stop();
        ResetMasks();
    }
    static void ResetMasks() {
        ZVUserMask::s_user_mask.Clear();
        ZVUserMask::s_bMaintain = false;
        ZVUserMask::s_bDisableMask = false;
        g_bSelectingEdges = false;
    }

    ZVStore& store() { return doc.GetGDoc(); }
    ZVLevel* Child(ZVLevel* parent, int number) {
        auto* l = store().create<ZVLevel>(nullptr, "C", number, true, true, true);
        parent->AddLevel(l);
        return l;
    }
    template <typename T = MaskTestEntity>
    T* Make(ZVLevel* on, int kind, MaskAttrib a = {}) {
        ZVEntityAttrib attrib;
        attrib.basic = {a.colour, a.style, a.width, a.pen};
        auto* e = store().create<T>(nullptr, attrib, kind);
        on->add_entity(e);
        return e;
    }

    void StartRecording() {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    }
    // What was recorded, without the recorder's own comment lines; recording stops.
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::string out, line;
        while (std::getline(in, line))
            if (line.rfind("//", 0) != 0) out += line + "\n";
        return out;
    }

    ZVPartDoc doc;
    ZVLevel* top = AddLevel(doc, 1, "Top");
    ZVLevel* mid = Child(top, 2);
    ZVLevel* low = Child(mid, 3);
    ZVLevel* other = AddLevel(doc, 5, "Other");
};
