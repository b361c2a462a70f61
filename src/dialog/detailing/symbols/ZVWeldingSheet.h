#pragma once
// The welding symbol sheet: the welding page (ZVWeldingPageModel, changes go straight into the
// symbol; a row of weld kind buttons opens the weld symbol editor on the current reference line)
// and an attribute page, on the symbol sheets' base, with a preview of the symbol. Placing, it works on the command's
// template, offers Edit and Move and stores its values after OK; editing, it starts from the
// symbol's own values and stores nothing.
#include "dialog/detailing/common/ZVEditMoveSheet.h"
#include "dialog/detailing/symbols/ZVWeldEditorModel.h"
#include "dialog/detailing/symbols/ZVWeldingPageModel.h"

#include <QDialog>
#include <QIcon>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QRadioButton;
class QToolButton;
class ZVAttrPage;
class ZVHoopsWnd;
class ZVLevel;

// A picture of a weld kind painted from its symbol's drawing over a piece of reference line: the
// symbol on the other side (above), on the arrow side (below) or both.
QIcon WeldKindPicture(unsigned char kind, int standard, bool arrowSide, bool otherSide, int size);

// The weld symbol editor: one weld symbol of a reference line copy, its sides, contours, melt-through
// and texts as the kind allows them under the standard, and the line's backing. OK puts the symbol
// into the copy, which the caller writes back; Cancel leaves the copy as it was.
class ZVWeldEditorDlg : public QDialog {
public:
    // With the owning symbol, the editor previews the edited reference line drawn as that symbol
    // draws it (its text attributes, arrow side, line length and dash side).
    ZVWeldEditorDlg(WeldRefLine& line, const WeldSymbol& symbol, int standard, QWidget* parent = nullptr,
                    const ZVWeldingSymbol* owner = nullptr);
    ~ZVWeldEditorDlg() override;

    ZVWeldEditorModel& Model() { return model_; }
    QCheckBox* Present(bool arrowSide) const { return side(arrowSide).present; }
    QLineEdit* Text(bool arrowSide, int k) const { return side(arrowSide).texts[static_cast<std::size_t>(k)]; }
    QToolButton* Contour(bool arrowSide, int contour) const {
        return side(arrowSide).contours[static_cast<std::size_t>(contour - 1)];
    }
    QToolButton* Notch(bool arrowSide, int notch) const {
        return side(arrowSide).notches[static_cast<std::size_t>(notch - 1)];
    }
    QCheckBox* Backing() const { return backing_; }
    ZVHoopsWnd* Preview() const { return preview_; }

    void accept() override;

private:
    struct Side {
        QCheckBox* present = nullptr;
        QCheckBox* melt = nullptr;
        std::array<QToolButton*, 3> contours{};
        std::array<QToolButton*, 2> notches{};
        std::array<QLineEdit*, 4> texts{};
    };
    const Side& side(bool arrowSide) const { return arrowSide ? arrow_ : other_; }
    void Show();
    void DrawPreview();

    WeldRefLine& line_;
    const ZVWeldingSymbol* owner_ = nullptr;
    ZVHoopsWnd* preview_ = nullptr;
    long previewSegment_ = 0;
    ZVWeldEditorModel model_;
    int standard_;
    Side arrow_, other_;
    QCheckBox* backing_ = nullptr;
    QLabel* picture_ = nullptr;
};

class ZVWeldingSheet : public ZVEditMoveSheet {
public:
    static constexpr unsigned kPlacingCaption = 979, kEditingCaption = 12048;

    ZVWeldingSheet(ZVWeldingSymbol& symbol, bool editing, QWidget* parent = nullptr);

    ~ZVWeldingSheet() override;

    ZVWeldingPageModel& Model() { return model_; }
    // The kind button `button` (0-20) of the page; hidden where the standard offers no kind.
    QToolButton* KindButton(int button) const { return kinds_[static_cast<std::size_t>(button)]; }
    QComboBox* CurrentLineBox() const { return current_; }
    // The current line's flags: field weld above, below, all around, consumable insert (shown under
    // standard 1 only), tail; and its three tail texts.
    QCheckBox* LineFlag(int k) const { return flags_[static_cast<std::size_t>(k)]; }
    // The arrowhead radios: filled (0) and open (1).
    QRadioButton* ArrowheadRadio(int k) const { return arrowheads_[static_cast<std::size_t>(k)]; }
    QLineEdit* TailText(int k) const { return tails_[static_cast<std::size_t>(k)]; }
    ZVHoopsWnd* Preview() const { return preview_; }
    // What a kind button does: the editor on the current line's symbol of that kind; OK writes the
    // line back. `run` stands in for the editor's exec (tests drive the dialog themselves).
    void EditKind(int button, const std::function<int(ZVWeldEditorDlg&)>& run = {});
    bool IsRepeat() const { return model_.Repeat(); }
    ZVLevel* GetLevel();

    void done(int result) override;

protected:
    // spacing, length (calculator texts), dashup, bent, leftarrow, repeat (0 or 1), lines (1-5),
    // line (the current line, 1-5), arrow and other (a weld kind 0-24 put on that side of the
    // current line), arrowhead (0 filled, 1 open), tail (0 or 1, the current line's).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();

    ZVWeldingPageModel model_;
    QLineEdit* spacing_ = nullptr;
    QLineEdit* length_ = nullptr;
    QCheckBox* dashUp_ = nullptr;
    QCheckBox* bent_ = nullptr;
    QCheckBox* left_ = nullptr;
    QCheckBox* repeat_ = nullptr;
    QComboBox* lines_ = nullptr;
    QComboBox* current_ = nullptr;
    std::array<QCheckBox*, 5> flags_{};
    std::array<QRadioButton*, 2> arrowheads_{};
    std::array<QLineEdit*, 3> tails_{};
    std::array<QToolButton*, ZVWeldingPageModel::kButtons> kinds_{};
    ZVAttrPage* attributes_ = nullptr;
    ZVHoopsWnd* preview_ = nullptr;
    long ownSegment_ = 0;  // the template's display for the preview
    ZVWeldingSymbol& symbol_;
};
