#pragma once
// A small conversation bar of our own, in place until the command framework brings the real one:
// the prompt and a secondary prompt, eleven menu buttons, accept, back up and escape, and four input
// fields with their labels. The behaviour (state, its stack, the events the buttons post) is the
// basic bar's; this shows its state and passes the user's typing and clicks back to it.
#include "app/ZVBasicConvBar.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class ZVMinimalConvBar : public QWidget, public ZVBasicConvBar {
public:
    static constexpr unsigned kFirstMenu = 43537;  // the eleven menu buttons: 43537-43547
    static constexpr int kMenuButtons = ZVMenuState::kMenuButtons;
    static constexpr unsigned kAccept = 43548, kBackUp = 43549, kEscape = 43550;
    static constexpr int kFields = ZVMenuState::kFields;

    // Events go to `frame`'s queue (kept, not owned).
    explicit ZVMinimalConvBar(ZVMainFrameCore& frame, QWidget* parent = nullptr);

    QPushButton* Button(unsigned id) const;
    QLineEdit* Field(int index) const { return fields_.at(std::size_t(index)); }
    QLabel* FieldLabel(int index) const { return labels_.at(std::size_t(index)); }
    QLabel* Prompt() const { return prompt_; }
    QLabel* Secondary() const { return secondary_; }

protected:
    void ShowState() override;
    void ShowFocus(int field) override;

private:
    QLabel* prompt_ = nullptr;
    QLabel* secondary_ = nullptr;
    std::array<QPushButton*, kMenuButtons + 3> buttons_{};
    std::array<QLabel*, kFields> labels_{};
    std::array<QLineEdit*, kFields> fields_{};
};
