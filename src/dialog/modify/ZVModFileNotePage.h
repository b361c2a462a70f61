#pragma once
// The page of a note that shows a text file, in the note editor: the file's name (typed or browsed
// for; OK gives it to the note, which then reads that file) and a button that turns the note into
// an ordinary note holding the file's text, after which the editor shows its text page instead.
#include "dialog/framework/ZVPropertyPage.h"

#include <functional>

class QLineEdit;
class QPushButton;
class ZVNote;

class ZVModFileNotePage : public ZVPropertyPage {
public:
    static constexpr int kMaxName = 260;
    static constexpr unsigned kFilter = 139, kBrowseTitle = 920;

    // `burst` is called once the note has become an ordinary note.
    ZVModFileNotePage(ZVNote& note, std::function<void()> burst, QWidget* parent = nullptr);

    QLineEdit* NameField() const { return name_; }
    QPushButton* BurstButton() const { return burstButton_; }

    // The note becomes an ordinary note holding its file's text.
    void OnBurst();
    // The name into the note while it is still a file note; an empty name is refused.
    bool OnApply() override;

private:
    ZVNote& note_;
    std::function<void()> burst_;
    QLineEdit* name_ = nullptr;
    QPushButton* burstButton_ = nullptr;
};
