#pragma once
// The conversation bar: the dock at the top of the main window (it can float) in which commands talk
// to the user. It shows the basic bar's state (the prompt and its secondary text, eleven menu
// buttons with the highlighted one drawn pressed, accept, back up and escape, the unlabelled field
// and three labelled ones) and hands clicks and typing back to it; the behaviour is the basic
// bar's, so a test that drives the model drives what this window drives.
#include "app/frame/ZVBasicConvBar.h"

#include <QDockWidget>

#include <array>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class ZVClassicBar;

class ZVConversationBar : public QDockWidget, public ZVBasicConvBar {
public:
    static constexpr unsigned kFirstMenu = 43537;  // the eleven menu buttons: 43537-43547
    static constexpr unsigned kAccept = 43548, kBackUp = 43549, kEscape = 43550;
    static constexpr int kMenuButtons = ZVMenuState::kMenuButtons;
    static constexpr int kFields = ZVMenuState::kFields;

    // Events go to `frame`'s queue, and the fields' focus sets its keyboard mode (kept, not owned).
    explicit ZVConversationBar(ZVMainFrameCore& frame, QWidget* parent = nullptr);
    ~ZVConversationBar() override;

    // Null for an id that is not one of the bar's buttons (43537-43550). Looking a button, a field
    // or a label up makes the controls if no prompt has shown them yet.
    QPushButton* Button(unsigned id);
    QLineEdit* Field(int index);
    // The labels of fields 1-3 (field 0 has none).
    QLabel* FieldLabel(int index);
    // Whether the buttons after the first and the fields after the first were made: with the first
    // prompt that shows a button or a field, not with the bar.
    bool HasControls() const { return controlsMade_; }
    QLabel* Prompt() const { return prompt_; }

    // In classic mode the side menu holds the menu, back-up and escape buttons: the button row
    // goes and the fields move up into its place. A change of mode shows or hides the side menu.
    void ApplyClassicMode(bool on) override;
    // Before a wait and at idle the side menu follows too.
    void UpdateControls() override;

    // The classic side menu, made with the bar and destroyed with it. DockClassicBar docks it at
    // the left of the main window, shown in classic mode.
    ZVClassicBar* ClassicBar() const { return classic_; }
    void DockClassicBar(QMainWindow& main);
    void ToggleClassicBar();
    bool IsClassicBarVisible() const;

protected:
    void ShowState() override;
    void ShowFocus(int field) override;
    bool BarFloats() const override { return isFloating(); }
    bool BarVisible() const override { return !isHidden(); }
    void ShowBar(bool show) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the body of a slot or handler in the frame's exception frame: nothing leaves it.
    void Guarded(const std::function<void()>& body);
    void MakeButton(int index);
    void MakeField(int index);
    void MakeControls();

    ZVMainFrameCore& core_;
    ZVClassicBar* classic_ = nullptr;
    QLabel* prompt_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    QWidget* fieldRow_ = nullptr;
    QHBoxLayout* buttonsLayout_ = nullptr;
    QHBoxLayout* fieldsLayout_ = nullptr;
    bool controlsMade_ = false;
    std::array<QPushButton*, kMenuButtons + 3> buttons_{};
    std::array<QLabel*, kFields> labels_{};  // [0] unused: the unlabelled field
    std::array<QLineEdit*, kFields> fields_{};
};
