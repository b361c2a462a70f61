#pragma once
// Drag animation: the live feedback that follows the cursor while a command prompts (the line
// from its first point, the radius of a circle, the entity being moved or turned). It owns a
// nameless segment under "?Include Library"; a prompt places it in the part's scene
// (SmartPosBegin), feeds it every cursor event (SmartPosUpdate), and on each event the animation
// measures the cursor by its mode, empties its "Animation" subsegment and lets the command draw
// into it through its event callback or an override of OnEvent. With the transform flag it also
// applies the transform it derives from the cursor (translation, rotation, scale) to its segment,
// so a command draws its geometry once and reads the result at the end.
//
// The graphics tree's draw callback "ZVAnim" finds its animation through a number in user index
// 1 of the segment, looked up in a registry of live animations: never an address, so a segment
// that outlives its animation (or a copy of one) finds nothing instead of a dangling object.
// Degenerate settings (a scale distance of zero, a cursor on the base point, values that are not
// finite) never reach the transform: every stored value stays finite.
#include "app/frame/ZVInputEvent.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_base.h"
#include "platform/objstore/ptr_set_base.h"

#include <cstddef>
#include <functional>
#include <vector>

class ZVBase;
class ZVDrawInst;
class ZVEntity;
class ZVMask;
class ZVPartDoc;
struct ZVGRendition;

class ZVAnim {
public:
    // How a cursor event is turned into values and a transform.
    enum CoordMode : int {
        kTranslate = 0,  // the base point follows the cursor, the transform is applied
        kRotate = 1,     // about the base point
        kScale = 2,      // about the base point
        kRotateScale = 3,
        kRadius = 4,      // the distance from the base point in the frame's XY plane
        kHeight = 5,      // the offset along the frame's z axis
        kRectangle = 6,   // length and width from the base point
        kTrack = 7,       // the base point follows the cursor, no transform (the initial mode)
        kTranslateX = 8,  // translate with the frame's local y held at 0
    };
    // The plane of the axis circles: XY (offset along z), XZ (along y), YZ (along x).
    enum AxisPlane : int { kXYPlane = 0, kXZPlane = 1, kYZPlane = 2 };

    // Called on every event with the animation (its result is ignored), and with event 0 when the
    // graphics tree draws the animation's segment.
    using EventCallback = int (*)(int event, ZVAnim* anim);
    // Called on entity-pick events.
    using PositionCallback = int (*)(int event, ZVAnim* anim, const ZVCoord& point,
                                     const zv_ptr<ZVEntity>& entity, const ZVDrawInst* instance, int segment,
                                     double parameter);

    // drawCallback: with an event callback, the graphics tree calls it whenever it draws the
    // segment. transform: the segment carries the animation's transform. spriting: drawn on top
    // with "quick moves = spriting".
    explicit ZVAnim(EventCallback callback = nullptr, bool drawCallback = false, bool transform = true,
                    bool spriting = false, PositionCallback position = nullptr);
    // The same with an initial placement, applied at once. Rotation in radians.
    ZVAnim(const ZVMatrix& view, const ZVCoord& base, double rotation, double scale,
           EventCallback callback = nullptr, bool drawCallback = false, bool transform = true,
           bool spriting = false, PositionCallback position = nullptr);
    // Empties the entity list (its removal hooks run), deletes the animation's segment and the
    // placement segment, and redraws.
    virtual ~ZVAnim();
    ZVAnim(const ZVAnim&) = delete;
    ZVAnim& operator=(const ZVAnim&) = delete;

    // ---- entity list: objects the animation shows besides what its callback draws. A newly
    // added object that is not on display yet is drawn under the animation's segment (an entity
    // in its attribute subsegment there); one already on display stays where it is. A removed
    // object without a parent (a temporary object outside the part's database) is taken off the
    // display. The list holds its members without owning them: the command does.
    using EntitySet = smart_ptr_set<ZVBase>;
    using iterator = ptr_container_base::iterator;
    virtual std::size_t entity_list_size() const { return entities_.size(); }
    // Insertion kinds of the ordered set: 0 appends a new member and leaves a present one; 1 at
    // the end, 2 at the front, 3 after `relative`, 4 before it (moving a present member).
    virtual void add_entity(ZVBase* object, int kind = 0, const ZVBase* relative = nullptr);
    // Only an iterator that reaches a member of this list; it moves on to the next member.
    virtual void remove_entity(iterator& it);
    virtual void remove_entity(ZVBase* object);  // only a member
    // The members from `first` up to, not including, `last` (or the end); `first` ends at `last`.
    virtual void remove_entity_range(iterator& first, iterator& last);
    virtual iterator entity_list_iterator(ptr_container_base::GIteratorAction action,
                                          const ZVBase* object = nullptr) const;

    const EntitySet& entity_list() const { return entities_; }
    // Takes `object` out of an animation kept across prompts, and out of its picture; what a taken
    // click left undrawn goes with the last member. The attribute subsegment it was drawn in stays,
    // empty, for the next member drawn with the same attributes.
    void Release(ZVBase* object);
    // The list becomes `objects`: members not among them leave, the others join in their order.
    void entity_list(const EntitySet& objects);
    void entity_list_append(const EntitySet& objects);
    void entity_list_clear();
    bool contains_entity(const ZVBase* object) const;
    // `out` becomes the members that pass: the entities the mask accepts (every member without a
    // mask), or the members the test accepts.
    void query_entity(const ZVMask* mask, EntitySet& out) const;
    void query_entity(const std::function<bool(const ZVBase*)>& accept, EntitySet& out) const;
    // Further hooks on the list: (list, g_ptr_call_data*, null, context).
    void add_entity_added_callback(g_element_callback fn, void* context);
    void add_entity_removed_callback(g_element_callback fn, void* context);
    void add_entity_pre_remove_callback(g_element_callback fn, void* context);
    void remove_entity_added_callback(g_element_callback fn, void* context);
    void remove_entity_removed_callback(g_element_callback fn, void* context);
    void remove_entity_pre_remove_callback(g_element_callback fn, void* context);

    // What the command draws on an entity-pick event, and on every other event; empty here.
    virtual void OnEvent(Events event, const ZVCoord& point, const zv_ptr<ZVEntity>& entity,
                         const ZVDrawInst* instance, int segment, double parameter);
    virtual void OnEvent(int event);

    long GetKey() const { return key_; }
    operator long() const { return key_; }
    long GetSmartPosKey() const { return smartPosKey_; }

    // ---- placement and transform (each change re-applies the transform)
    const ZVMatrix& GetViewMat() const { return view_; }
    void Transform(const ZVMatrix& m);  // view := view * m
    // With `world`, the offset is taken from world into construction-plane coordinates (the
    // animation's document, else none); otherwise through the view matrix as a vector.
    void TranslateViewMat(const ZVCoord& offset, bool world);
    void Translate(const ZVCoord& offset);  // base point += offset
    double Rotate(double angle);            // rotation += angle; the new rotation
    double Scale(double factor);            // scale *= factor; the new scale
    void Reset();
    void GetMatrix(ZVMatrix& out) const;  // the view matrix translated by the base point

    // ---- settings
    // Negative values and values above 8 are ignored. Scaling modes take the distance from the
    // base point to the far side of what the segment holds as the scale distance.
    void SetMode(int mode);
    int GetMode() const { return mode_; }
    void SetProjectionMatrix(const ZVMatrix& m);
    // Zero (within 2^-51) and values that are not finite become 1.
    void SetScaleDistance(double distance);
    double GetScaleDistance() const { return scaleDistance_; }
    // Stores the absolute value (radians); 0 for values that are not finite.
    void SetRotationIncrement(double increment);
    double GetRotationIncrement() const { return increment_; }
    void SetBasePt(const ZVCoord& p) { base_ = p; }
    const ZVCoord& GetBasePt() const { return base_; }
    const ZVCoord& GetBasePtDelta() const { return baseDelta_; }
    const ZVCoord& GetLastLocalOffset() const { return lastLocal_; }
    void EnableSpriting(bool on);

    double GetRotation() const { return rotation_; }
    double GetScale() const { return scale_; }
    double GetRadius() const { return radius_; }
    void SetRadius(double r) { radius_ = r; }
    double GetLength() const { return length_; }
    void SetLength(double l) { length_ = l; }
    double GetWidth() const { return width_; }
    void SetWidth(double w) { width_ = w; }
    double GetHeight() const { return height_; }
    void SetHeight(double h) { height_ = h; }
    bool GetTransformFlag() const { return transform_; }
    bool GetProjectionFlag() const { return projection_; }
    ZVPartDoc* GetPartDoc() const { return doc_; }
    bool InCallback() const { return inCallback_; }
    // Set by a command that puts what a taken click gives where it goes as soon as the prompt
    // returns, with nothing shown between: the animation may then leave that click's update
    // undone or undrawn, the command laying out and drawing the result once where it goes.
    void SetTakenLeftUndrawn(bool on) { leaveTaken_ = on; }
    // A prompt brackets the update of a click it may take as its answer, and ends it with `taken`
    // false when it refuses the click or shows the picture before it returns (a picked entity
    // flashes): that update is then drawn as any other. So is what a taken click left when
    // another prompt starts with the animation.
    void BeginTake() { taking_ = true; }
    void EndTake(bool taken);
    // Valid only while a draw callback runs; null otherwise.
    const ZVGRendition* GetRendition() const { return rendition_; }
    long GetSegmentInfo() const { return segmentInfo_; }

    // ---- measurements: each takes a cursor point (world), stores and returns its value
    double ComputeRadius(const ZVCoord& cursor);
    void ComputeRect(const ZVCoord& cursor, double& length, double& width);
    double ComputeHeight(const ZVCoord& cursor);
    double ComputeRotation(const ZVCoord& cursor);  // radians in [0, 2 pi), snapped to the increment
    // |offset| / scale distance; the scale takes it only when it is not within 2^-51 of zero.
    double ComputeScale(const ZVCoord& cursor);

    // ---- display
    void Display(ZVPartDoc* doc);  // includes the segment in the document's active-mode segment
    void Highlight(unsigned char colour);
    void Unhighlight();

    // ---- events (the position and entity prompts call these)
    void SmartPosBegin(ZVPartDoc* doc);
    void SmartPosEnd();
    void SmartPosEvent(int event) { DoCallback(event); }
    // Only mouse moves (20) and the toggle key (25) measure; every other event goes straight to
    // DoCallback.
    void SmartPosUpdate(int event, const ZVCoord& cursor);
    // Where the cursor meets the animation's plane when the smart cursor found no snap: the
    // main frame's last cursor in its view. In the height mode, the point of the frame's z axis
    // nearest the cursor as the view shows them (the height is measured and drawn); in the
    // others, the line of sight through the cursor meets the frame's XY plane lifted by the
    // height, and that point updates the animation. False (point untouched) without a frame, a
    // view, or a meeting point.
    bool SmartPosCompute(ZVCoord& point);
    void SmartSelUpdate(Events event, const ZVCoord& point, const zv_ptr<ZVEntity>& entity,
                        const ZVDrawInst* instance, int segment, double parameter);
    void DoCallback(int event);

    // ---- drawing helpers: they insert into the open segment (the "Animation" subsegment while
    // a callback runs); the forms with attributes first open a nameless subsegment. Attribute
    // bytes of 255 leave that attribute alone.
    static void SetAttributes(unsigned char colour, unsigned char style, unsigned char width,
                              unsigned char pen);
    static void DrawLine(const ZVCoord& p1, const ZVCoord& p2);
    static void DrawLine(const ZVCoord& p1, const ZVCoord& p2, unsigned char colour, unsigned char style,
                         unsigned char width, unsigned char pen);
    // Four lines through (x1, y1), (x2, y1), (x2, y2), (x1, y2) at the z of p1.
    static void DrawRectangle(const ZVCoord& p1, const ZVCoord& p2);
    static void DrawRectangle(double a, double b);  // from (0, 0) to (a, b)
    static void DrawBox(const ZVCoord& p1, const ZVCoord& p2);
    static void DrawBox(double x, double y, double z);  // from (-x/2, -y/2, 0) to (x/2, y/2, z)
    static void DrawCircle(const ZVCoord& centre, double radius, AxisPlane plane);
    static void DrawCircle(double radius, AxisPlane plane);
    static void DrawCircle(double radius, AxisPlane plane, unsigned char colour, unsigned char style,
                           unsigned char width, unsigned char pen);
    static void DrawCircle(const ZVCoord& centre, double radius, AxisPlane plane, unsigned char colour,
                           unsigned char style, unsigned char width, unsigned char pen);
    // Angles in radians; a sweep of 0 (after normalising end - start) draws the full circle.
    static void DrawArc(const ZVCoord& centre, double radius, double start, double end,
                        const ZVCoord* normal);
    static void DrawPolygon(const std::vector<ZVCoord>& points);
    static void DrawPolyline(const std::vector<ZVCoord>& points);

    // The number user index 1 of an animation's segment holds, and the animation it names (null
    // once that animation is gone).
    long long GetRegistryKey() const { return id_; }
    static ZVAnim* FromRegistryKey(long long id);

protected:
    // With a plane: the segment takes the plane as its transform, the cursor moves no transform
    // afterwards, and measurements are taken in the plane alone. Either way `base` becomes the
    // base point.
    void PlaceOnPlane(const ZVMatrix* plane, const ZVCoord& base);
    void SetTransformFlag(bool on) { transform_ = on; }
    // For OnEvent: true while a taken click updates an animation whose command draws the result
    // itself; the drawing of the members is owed then, and drawn if the click is refused.
    bool LeaveDrawing();
    // Brings the members up to the event a taken click left to the command, just before what it
    // left undrawn is drawn after all; for an OnEvent that leaves the whole update to the command.
    virtual void CatchUp() {}

private:
    void Init(bool drawCallback, bool spriting);
    void UpdateMatrix();
    // The cursor's offset from the base point in the animation frame.
    ZVCoord LocalOffset(const ZVCoord& cursor) const;
    double SnapRotation(double rotation) const;
    void UpdateViews() const;
    // The graphics tree draws the segment: the callback runs with event 0.
    void DoCallback(const ZVGRendition& rendition, long segment);
    static void RegisterCallback();
    // The display hooks of the entity list (context: the animation).
    static void DisplayAddCallback(void* list, void* data, GAtom* owner, void* context);
    static void DisplayRemoveCallback(void* list, void* data, GAtom* owner, void* context);
    // Draws a member under the animation's segment (an entity in its attribute subsegment there),
    // or with `redisplay` brings its drawing up to date.
    void ShowMember(ZVBase* object, bool redisplay);
    // Draws the members as they are now, when a taken click left them undrawn.
    void DrawOwed();

    long key_ = 0;
    ZVMatrix view_;
    ZVMatrix viewInverse_;
    ZVMatrix projectionMatrix_;
    ZVCoord base_;
    ZVCoord baseDelta_;
    ZVCoord lastLocal_;
    double rotation_ = 0.0;
    double scale_ = 1.0;
    double radius_ = 0.0;
    double length_ = 0.0;
    double width_ = 0.0;
    double height_ = 0.0;
    EventCallback callback_ = nullptr;
    PositionCallback position_ = nullptr;
    bool inCallback_ = false;
    bool leaveTaken_ = false;
    bool taking_ = false;
    bool owed_ = false;
    // Set while Release takes a member out: its emptied attribute subsegment is kept.
    bool keepHolders_ = false;
    const ZVGRendition* rendition_ = nullptr;
    long segmentInfo_ = 0;
    ZVPartDoc* doc_ = nullptr;
    long smartPosKey_ = 0;
    int mode_ = kTrack;
    double scaleDistance_ = 1.0;
    double increment_ = 0.0;
    bool projection_ = false;
    bool transform_ = true;
    long long id_ = 0;
    EntitySet entities_{kPtrStandard};
};
