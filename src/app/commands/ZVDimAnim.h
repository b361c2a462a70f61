#pragma once
// The drags of a dimension's text (ZVDimension::Move and its kinds). ZVDimAnim is the live
// feedback for every dimension but the circular ones: the text follows the cursor while the
// position prompt runs, optionally turned onto the construction plane about the dimension's axis
// or held on its axis line; a baseline set of aligned texts realigns as it goes. ZVCirDimAnim
// places a radius or diameter dimension's text at the cursor. Both work inside the move's own
// change scope, which ends kept only when a position is given.
//
// A completed move is one undo step and records, after the prompt's own lines, one statement
// naming the dimension by its ID: SETENTLOC id, 0, location.
#include "app/commands/ZVAnim.h"
#include "core/zv_ptr_base.h"

class ZVDimension;
class ZVEntity;

class ZVDimAnim : public ZVAnim {
public:
    // Modes: bit 0 turns the dimension onto the active construction plane about its axis angle,
    // anchored at the dimension's origin; bit 1 holds the text on the axis line through its
    // current place.
    enum Mode : int { kFree = 0, kRotate = 1, kConstrain = 2 };

    explicit ZVDimAnim(ZVDimension* dimension = nullptr, int mode = kFree);

    // A dimension of the part projects the cursor into its plane; one without a parent joins the
    // animation's own list. Remembers the anchor, the axis angle and the text's offset across
    // the axis.
    void SetData(ZVEntity* dimension);
    ZVDimension* GetDimension() const;
    // For an animation kept for the next dimension: set before SetData.
    void SetMode(int mode) {
        rotate_ = (mode & kRotate) != 0;
        constrain_ = (mode & kConstrain) != 0;
    }

    // What a placing command sets after SetData: the point the dimension is placed at (its depth
    // the drag height), the placement angle in place of the dimension's own, and for a chained
    // dimension the fixed offset across the axis (in the turned plane's frame), which holds the
    // text on the line through the previous text.
    void SetAnchor(const ZVCoord& anchor, double depth) {
        anchor_ = anchor;
        SetHeight(depth);
    }
    void SetAxisAngle(double angle) { axisAngle_ = angle; }
    void SetFixedOffset(double offset) {
        yOffset_ = offset;
        constrain_ = true;
    }

    // Lays the text out as the cursor at `p` would place it, for the drawing a prompt starts with:
    // until the cursor moves, the dimension stands where it is (the last position picked), not at
    // the plane's origin. Set after the anchor, the axis angle and any fixed offset.
    void StartAt(const ZVCoord& p);

    void OnEvent(int event) override;

protected:
    void CatchUp() override;

private:
    // The text to the place `p` of the cursor (turned onto the plane, held on its line, as the mode
    // says).
    void Follow(ZVDimension& dim, ZVCoord p);
    // The construction plane turned by the axis angle and moved to the anchor; the identity
    // without a document or an active plane.
    ZVMatrix AxisFrame() const;

    zv_ptr<ZVEntity> dimension_;
    bool rotate_ = false;
    bool constrain_ = false;
    ZVCoord anchor_{0, 0, 0};
    double yOffset_ = 0.0;
    double axisAngle_ = 0.0;
    // A taken click's update left to the command, done after all if the click is refused.
    bool followOwed_ = false;
};

class ZVCirDimAnim : public ZVAnim {
public:
    explicit ZVCirDimAnim(ZVDimension* dimension = nullptr);

    // As ZVDimAnim's, without the axis.
    void SetData(ZVEntity* dimension);
    ZVDimension* GetDimension() const;

    void OnEvent(int event) override;

    // Registers the dimension drags with the text floor (ZVDimMoves).
    static void Install();
    // The position method the dimension moves offer first (kept between moves).
    static int& RememberedMethod();

private:
    zv_ptr<ZVEntity> dimension_;
};
