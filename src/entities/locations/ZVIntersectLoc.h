/*
 * Declares a location driven by two entities, built on ZVLocation directly because ZVLinkedLoc
 * holds a single link. The accessors return the last stored state without recomputing. The setters
 * change what is followed or how it is seen and then update, which can delete the location when no
 * crossing is found.
 */
#pragma once
// The crossing of two entities: in space (3D), or as seen in a plane (the apparent crossing of
// two curves in a view). The stored segments and parameters are where each recomputation starts
// and what it finds.
#include "core/ZVMatrix.h"
#include "entities/locations/ZVLocation.h"

#include <cstdint>

class ZVIntersectLoc : public zv_stored<ZVIntersectLoc, ZVLocation> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVIntersectLoc", "IL", 1};

    ZVIntersectLoc();
    // Searches at once, starting from the given segments and parameters.
    ZVIntersectLoc(const zv_ptr<ZVEntity>& first, const zv_ptr<ZVEntity>& second, int segment1, int segment2,
                   double parameter1, double parameter2, ZVDrawInst* instance, ZVBase* owner);
    // Keeps the given point with a zero offset; no search runs until an update.
    ZVIntersectLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& first, const zv_ptr<ZVEntity>& second, int segment1,
                   int segment2, double parameter1, double parameter2, ZVDrawInst* instance, ZVBase* owner);
    ZVIntersectLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& first,
                   const zv_ptr<ZVEntity>& second, int segment1, int segment2, double parameter1, double parameter2,
                   ZVDrawInst* instance, ZVBase* owner);
    ZVIntersectLoc(const ZVIntersectLoc& other) = default;
    ZVIntersectLoc& operator=(const ZVIntersectLoc& other) = default;

    void stream(g_stream& s) override;
    void initialize() override;
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    Result GetStatus() const override;
    void ReplaceEntities(const zv_ptr_map_base& map) override;

    const zv_ptr<ZVEntity>& GetFirstEntity() const { return first_; }
    const zv_ptr<ZVEntity>& GetSecondEntity() const { return second_; }
    // A successful update rewrites the segments and parameters, so they need not equal those
    // passed in.
    int GetSegment1() const { return segment1_; }
    int GetSegment2() const { return segment2_; }
    double GetParam1() const { return param1_; }
    double GetParam2() const { return param2_; }
    bool Is3D() const { return is3D_; }
    const ZVMatrix& GetPlane() const { return plane_; }

    // Recomputes against the second entity as it stands. To change both, use SetEntities, since a
    // failed crossing in between can delete the location.
    void SetFirstEntity(const zv_ptr<ZVEntity>& entity);
    void SetSecondEntity(const zv_ptr<ZVEntity>& entity);
    void SetEntities(const zv_ptr<ZVEntity>& first, const zv_ptr<ZVEntity>& second);
    // The apparent crossing as seen in the XY plane of `plane`.
    void Set2DIntersection(const ZVMatrix& plane);
    void Set3DIntersection();

private:
    void AddKindRows(ZVDoctorNode* node, int row) const override;
    // Compares the addresses of the pointers, not the entities they lead to, so losing either
    // source counts.
    bool Follows(const g_ptr_base& p) const override {
        return &p == &first_.library_ptr() || &p == &second_.library_ptr();
    }
    // Of the two entities, only the first is asked whether the point must be mapped onto a view's
    // sheet.
    const ZVEntity* SeenEntity() const override { return first_.get(); }

    zv_ptr<ZVEntity> first_{kPtrDependency};
    zv_ptr<ZVEntity> second_{kPtrDependency};
    // Fixed width, because stream passes it to the store.
    std::int32_t segment1_ = 1;
    std::int32_t segment2_ = 1;
    double param1_ = 0.0;
    double param2_ = 0.0;
    bool is3D_ = true;
    // Read by Update only while is3D_ is false.
    ZVMatrix plane_;
};
