#pragma once
// The display model of one part: its model segment, into which the part's entities draw, and the
// segments that hang the axis triads, the construction-plane axes, the grid and the snap markers
// into every view of the part. All of them are nameless segments under "?Include Library"; the
// views include the model segment into their scenes.
//
// Copies share the segments; they go when the last copy of a model object is destroyed.
#include <memory>

class HBaseModel {
public:
    HBaseModel();
    virtual ~HBaseModel();
    HBaseModel(const HBaseModel&) = default;
    HBaseModel& operator=(const HBaseModel&) = default;

    long GetRefModelKey() const { return m_refModel; }
    long GetModelKey() const { return m_model; }
    long GetCPlaneModelKey() const { return m_cplaneModel; }
    long GetCPlaneCornerKey() const { return m_cplaneCorner; }
    long GetModelAxisKey() const { return m_modelAxis; }
    long GetCPlaneKey() const { return m_cplane; }
    long GetGridKey() const { return m_grid; }
    long GetSnapKey() const { return m_snap; }
    long GetWorldAxesInModelKey() const { return m_worldAxesInModel; }
    long GetCPlaneAxesInModelKey() const { return m_cplaneAxesInModel; }
    long GetCPlaneAxesKey() const { return m_cplaneAxes; }

    // Empties the part's drawing: the entity segments and the model segment's own geometry go;
    // its own attributes, the model axes and the construction plane (grid and snap) stay.
    void Flush();
    // Removes every include below the model axes (so that a written picture carries no triads),
    // and puts them back.
    void FlushAxes();
    void IncludeAxes();

private:
    struct Owner;  // deletes the top segments when the last copy goes

    long m_refModel = 0;
    long m_model = 0;
    long m_cplaneModel = 0;
    long m_cplaneCorner = 0;
    long m_modelAxis = 0;
    long m_worldAxesInModel = 0;
    long m_cplaneAxesInModel = 0;
    long m_cplaneAxes = 0;
    long m_cplane = 0;
    long m_grid = 0;
    long m_snap = 0;
    std::shared_ptr<Owner> owner_;
};
