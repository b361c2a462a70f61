#pragma once
// The program's one-line text entry: a caption, one field, OK and Cancel. It reopens where the
// message box last stood (they share the stored position "MessageBox").
#include "dialog/framework/ZVStickyDialog.h"

#include <string>

class QLineEdit;

class ZVStringDlg : public ZVStickyDialog {
public:
    static constexpr unsigned kTemplateId = 30028;
    static constexpr int kTextId = 1037;

    // The caption as a number of the language texts, or as text.
    explicit ZVStringDlg(unsigned captionId, QWidget* parent = nullptr);
    explicit ZVStringDlg(const std::string& caption, QWidget* parent = nullptr);

    QLineEdit* Field() const { return field_; }
    const std::string& Caption() const { return caption_; }

    void accept() override;

    // Set before the dialog opens for the field's first value; read after OK for what was entered
    // (Cancel leaves it as it was).
    std::string text;

protected:
    bool OnInitDialog() override;

private:
    void Build();

    std::string caption_;
    QLineEdit* field_ = nullptr;
};
