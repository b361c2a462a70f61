#pragma once
// The result window of the measuring and verifying commands: a block of text lines and one
// calculator field. Every number added to the text is also stored under a running number 1, 2, 3,
// ... as a numbered value of the macro language, so that the user can type "@1 + @2" into the
// field. This is the window's model; the window itself (a resizable dialog with a monospaced text
// pane) is registered by the user interface as a ZVDataDisplayView. Without one, a registered
// headless view (or none: the report is dropped and Cancel answers) stands in.
#include "core/ZVCoord.h"

#include <string>

class ZVDataDisplay;

class ZVDataDisplayView {
public:
    virtual ~ZVDataDisplayView() = default;
    // Shows the report modally: ZVDataDisplay::kNext for the Next button, kCancel otherwise.
    virtual int DoModal(ZVDataDisplay& display) = 0;
};

class ZVDataDisplay {
public:
    static constexpr int kNext = 1473;
    static constexpr int kCancel = 2;

    // `helpId`: the command that shows the report (its help topic), or 0.
    explicit ZVDataDisplay(unsigned helpId);

    // Lines: the catalog text `stringId` as it is (a line break added when it has none); a
    // labelled value: the catalog text is the label, filled by the program with typed values: the
    // digits (%1, in the form that has them), the value (with `digits` significant digits there)
    // and its number; a point's coordinates under an optional heading (x, y and unless twoD z, with
    // the labels formatId, formatId + 1, + 2). A real value of magnitude 1e-8 or less counts as 0.
    // Every value is stored as the numbered value of its number, and the number advances.
    void AddString(unsigned stringId);
    void AddValue(unsigned formatId, double value);
    void AddValue(unsigned formatId, int digits, double value);
    void AddValue(unsigned formatId, int value);
    void AddValue(unsigned formatId, unsigned long value);
    void AddValues(unsigned headingId, unsigned formatId, int digits, const ZVCoord& point, bool twoD);

    int GetNextIndex() const { return next_; }
    int Increment() { return ++next_; }
    unsigned HelpId() const { return helpId_; }

    // Shows the report through the registered view.
    int DoModal();
    static void SetView(ZVDataDisplayView* view);
    static ZVDataDisplayView* GetView();

    std::string text;  // the whole text shown (the cleaning report writes into it directly)

private:
    unsigned helpId_ = 0;
    int next_ = 1;
};
