#pragma once
// A small conversation bar of our own, in place until the command framework brings the real one:
// the prompt and a secondary prompt, eleven menu buttons, accept, back up and escape, and four input
// fields. Its buttons only hand their command (43537-43550) to the sink; what a command does with
// them is the command loop's business.
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class ZVMinimalConvBar : public QWidget {
public:
    static constexpr unsigned kFirstMenu = 43537;  // the eleven menu buttons: 43537-43547
    static constexpr int kMenuButtons = 11;
    static constexpr unsigned kAccept = 43548, kBackUp = 43549, kEscape = 43550;
    static constexpr int kFields = 4;

    explicit ZVMinimalConvBar(QWidget* parent = nullptr);

    void SetCommandSink(std::function<void(unsigned id)> sink) { sink_ = std::move(sink); }
    void SetPrompt(const QString& prompt, const QString& secondary = {});
    // An empty text hides the button.
    void SetMenuText(int index, const QString& text);
    QPushButton* Button(unsigned id) const;
    QLineEdit* Field(int index) const { return fields_.at(index); }
    QLabel* Prompt() const { return prompt_; }
    // Back to the quiet state: no prompt, no menu, empty fields.
    void Clear();

private:
    std::function<void(unsigned)> sink_;
    QLabel* prompt_ = nullptr;
    QLabel* secondary_ = nullptr;
    std::array<QPushButton*, kMenuButtons + 3> buttons_{};
    std::array<QLineEdit*, kFields> fields_{};
};
