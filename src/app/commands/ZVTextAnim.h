#pragma once
// The drag of a text and its leaders (ZVText::Move): the text itself, one leader's tip, a leader
// added or removed, or, for a stacked text, the text it stacks against. ZVTextAnim is the live
// feedback: the text (or the tip) follows the cursor while the position prompt runs, inside the
// move's own change scope, which ends kept only when a position is given.
//
// A completed move is one undo step and records, after the prompt's own lines, one statement
// naming the text by its ID: SETENTLOC id, index, location (0 the text, i >= 1 leader i),
// REMOVELEADER id, index or STACKTEXT id, otherId, side.
#include "app/commands/ZVAnim.h"
#include "core/zv_ptr_base.h"

class ZVText;

class ZVTextAnim : public ZVAnim {
public:
    ZVTextAnim();  // no text, leader 0, feedback flag and plane on
    // plane: a moved text takes the orientation of the active construction plane; otherwise it
    // is translated by the cursor's steps.
    ZVTextAnim(ZVText* text, unsigned leaderIndex, bool flag, bool plane);

    // Leader 0 moves the text; i >= 1 the tip of leader i. A text of the part projects the cursor
    // into its plane; one without a parent joins the animation's own list.
    void SetData(ZVText* text, unsigned leaderIndex);
    ZVText* GetText() const;
    unsigned GetLeaderIndex() const { return leaderIndex_; }

    // Over another text, the dragged text stacks against it; on every move the text or the tip
    // follows the cursor.
    void OnEvent(Events event, const ZVCoord& cursor, const zv_ptr<ZVEntity>& entity,
                 const ZVDrawInst* instance, int segment, double parameter) override;
    void OnEvent(int event) override;

    // Registers the text drag with the text floor (ZVTextMoves).
    static void Install();
    // The position method the text moves offer first (kept between moves).
    static int& RememberedMethod();

private:
    zv_ptr<ZVEntity> text_;
    unsigned leaderIndex_ = 0;
    bool plane_ = true;
};
