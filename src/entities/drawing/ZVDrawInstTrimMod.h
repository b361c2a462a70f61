#pragma once
// How one drawing view trims one model entity: each end either keeps the entity's own end or is cut
// at a (segment, parameter) position of the entity (segment 1 is the first; the parameter runs 0 to
// 1 along the segment). An end whose flag is clear is untouched whatever its position says. The view
// owns its records (one per entity) in its trim map.
#include "entities/object/ZVBase.h"
#include "platform/objstore/g_ptr_base.h"

class ZVDrawInstTrimMod : public zv_stored<ZVDrawInstTrimMod, ZVBase> {
public:
    // Version 1 named its two ends by location objects; today's version 2 stores the positions.
    static constexpr g_type_tag kStoredAs{"ZV", "ZVDrawInstTrimMod", "DTM", 2};

    ZVDrawInstTrimMod() = default;
    ZVDrawInstTrimMod(bool startTrimmed, int startSegment, double startT, bool endTrimmed, int endSegment,
                      double endT);
    ZVDrawInstTrimMod(const ZVDrawInstTrimMod& other);

    void stream(g_stream& s) override;
    // A version-1 record's ends become positions: a location along an entity is measured on it;
    // any other location, or one that cannot be measured, leaves its end untrimmed.
    void post_old_to_new() override;
    int AddToTree(ZVDoctorNode* node, int item) const override;

    // Each setter notes the record for undo first. A position that is not finite, or a segment below
    // 1, is refused: the end keeps what it had and 29 comes back.
    int SetStartData(bool trimmed, int segment, double t);
    int SetEndData(bool trimmed, int segment, double t);
    int SetData(bool startTrimmed, int startSegment, double startT, bool endTrimmed, int endSegment,
                double endT);
    void GetStartData(bool& trimmed, int& segment, double& t) const;
    void GetEndData(bool& trimmed, int& segment, double& t) const;
    void GetData(bool& startTrimmed, int& startSegment, double& startT, bool& endTrimmed, int& endSegment,
                 double& endT) const;
    // The positions of the trimmed ends only: an untrimmed end leaves its two outputs as they were.
    void GetData(int& startSegment, double& startT, int& endSegment, double& endT) const;

private:
    bool startTrimmed_ = false;
    bool endTrimmed_ = false;
    std::int32_t startSegment_ = 1;
    std::int32_t endSegment_ = 1;
    double startT_ = 0.0;
    double endT_ = 1.0;
    // The two locations a version-1 record names, until post_old_to_new measures them.
    g_ptr<ZVBase> oldStart_{kPtrStandard};
    g_ptr<ZVBase> oldEnd_{kPtrStandard};
};
