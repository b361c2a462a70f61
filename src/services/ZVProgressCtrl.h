#pragma once
// A scope of status-bar progress. Creating one starts the indicator (or refines it), Step moves
// it, destroying it ends it. Scopes nest as the operations that own them call one another: when
// the outermost scope subdivides, a nested scope of range r made while the enclosing one stands
// at step k of R shows itself as (k x r + its own steps) of R x r, so the bar moves smoothly from
// k/R to (k + 1)/R. When the outermost does not subdivide, nested scopes do nothing. The bar is
// redrawn about 100 times over a range at most, and the window area holding the part windows does
// not repaint while the outermost scope lives.
//
// Scopes live on the stack of the operations that use them and end in the reverse order of their
// making; they cannot be copied (a copy's end would end the progress its original still runs).
#include <string>
#include <string_view>

class ZVProgressSink;

class ZVProgressCtrl {
public:
    struct Data {
        unsigned low = 0, range = 0;
        bool subdivide = false;
        unsigned step = 0, position = 0;
        std::string text;
    };

    // `subdivide` counts for an outermost scope only; a nested one takes its parent's.
    ZVProgressCtrl(std::string_view text, unsigned range, bool subdivide = true, unsigned low = 0,
                   unsigned position = 0, unsigned step = 1);
    // The text is string `textId` of the current texts.
    ZVProgressCtrl(unsigned textId, unsigned range, bool subdivide = true, unsigned low = 0,
                   unsigned position = 0, unsigned step = 1);
    ~ZVProgressCtrl();
    ZVProgressCtrl(const ZVProgressCtrl&) = delete;
    ZVProgressCtrl& operator=(const ZVProgressCtrl&) = delete;

    // Inline: long operations step once per item, and most steps only count.
    void Step() {
        if (!stepping_) return;
        position_ += step_;
        counter_ += step_;
        if (counter_ >= interval_) Update();
    }
    void Set(unsigned position);
    // Replaces the three and shows the bar again; the update interval stays.
    void SetRange(unsigned low, unsigned range, unsigned step);
    void SetText(std::string_view text);
    Data GetData() const;

    // The innermost live scope that takes part in the display (null: none).
    static ZVProgressCtrl* Innermost() { return s_pLastProgressCtrl; }
    static constexpr unsigned s_nMaxSteps = 100;

protected:
    void Push() { needsDisplay_ = true; }

private:
    void Init();
    void InitScope();
    void Display();
    void Update();  // the bar's move once `interval_` steps were counted
    // A nested scope under a parent that does not subdivide: it shows nothing.
    bool Inert() const { return parent_ != nullptr && !subdivide_; }

    static ZVProgressCtrl* s_pLastProgressCtrl;

    ZVProgressSink* sink_;
    ZVProgressCtrl* parent_;
    unsigned low_, range_, step_, position_;
    unsigned interval_ = 1;
    unsigned counter_ = 0;
    bool needsDisplay_ = false;
    bool subdivide_;
    bool stepping_ = false;  // steps count: a range, and not inert
    std::string text_;
};
