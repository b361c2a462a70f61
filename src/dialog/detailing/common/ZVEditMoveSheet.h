#pragma once
// The base of the annotation symbols' sheets. Opened by a command to place a new symbol, it shows
// Edit and Move beside OK, Cancel and Help, in one row; they close the sheet with kEdit (1023) and
// kMove (1024), and the command lets the user pick a placed symbol of the same kind to edit or move
// instead. A sheet opened to edit an entity sets the no-buttons flag first and has neither. Every
// sheet of the family keeps its position under one name, "EditMove", and has no Apply button.
#include "dialog/framework/ZVStickySheet.h"

class QPushButton;
class QWidget;
class ZVBase;
class ZVHoopsWnd;

class ZVEditMoveSheet : public ZVStickySheet {
public:
    static constexpr int kEdit = 1023, kMove = 1024, kHelp = 9;

    ZVEditMoveSheet(unsigned captionId, QWidget* parent = nullptr, unsigned firstPage = 0);
    ZVEditMoveSheet(const char* caption, QWidget* parent = nullptr, unsigned firstPage = 0);

    // Set before the sheet is shown: no Edit and Move buttons (an entity's own sheet).
    void SetNoButtons(bool noButtons) { noButtons_ = noButtons; }
    bool NoButtons() const { return noButtons_; }
    // Null until the sheet is shown, and always without buttons.
    QPushButton* EditButton() const { return edit_; }
    QPushButton* MoveButton() const { return move_; }
    QPushButton* Button(int id) const;
    // The symbol's preview, null on a sheet without one.
    ZVHoopsWnd* Preview() const { return preview_; }

    ~ZVEditMoveSheet() override;

protected:
    // Puts a preview of `symbol` at the foot of `page`. A template outside the part is drawn into a
    // segment of the preview's own, which goes with the sheet; a placed symbol's display is shown as
    // it is. RefreshPreview redisplays the symbol and fits the preview to it.
    ZVHoopsWnd* AddPreview(QWidget* page, ZVBase& symbol);
    void RefreshPreview();

    bool OnInitDialog() override;
    int ScriptButton(const std::string& button) const override;

private:
    void BuildRow();

    bool noButtons_ = false;
    ZVHoopsWnd* preview_ = nullptr;
    ZVBase* previewed_ = nullptr;
    long ownSegment_ = 0;
    QPushButton *ok_ = nullptr, *cancel_ = nullptr, *help_ = nullptr, *edit_ = nullptr, *move_ = nullptr;
};
