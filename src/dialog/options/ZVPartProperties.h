#pragma once
// The summary page of a part or of its design file: title, subject, author, keywords, last saved
// by, revision, material and vendor (each with its history list), comments, and the creation and
// last-save times shown beside them. OK writes the texts and records them (ZVStandardPropertiesModel).
#include "app/documents/ZVPropertyModels.h"
#include "dialog/options/ZVModelPage.h"

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class ZVHistoryCombo;

class ZVPartProperties : public ZVModelPage {
public:
    static constexpr unsigned kFileCaption = 283, kPartCaption = 284;
    // Control ids of the nine texts, in slot order.
    static constexpr std::array<int, 9> kControls = {1115, 1098, 1087, 1091, 1093, 1095, 1133, 1135, 1480};
    static constexpr int kCreated = 1105, kSaved = 1131;

    ZVPartProperties(ZVPartDoc& doc, ZVPropertyModels::Mode mode, QWidget* parent = nullptr);
    // The design file's own page.
    explicit ZVPartProperties(ZVDesignFileDoc& file, QWidget* parent = nullptr);
    // A part reference's overrides (mode Reference).
    explicit ZVPartProperties(ZVPartRef& ref, QWidget* parent = nullptr);
    // The overrides of the references about to be placed to `shown`: OK writes the texts to `placed`.
    ZVPartProperties(ZVPartDoc& shown, ZVStandardPropertiesModel::Placed& placed, QWidget* parent = nullptr);

    ZVStandardPropertiesModel& Properties() const { return static_cast<ZVStandardPropertiesModel&>(Model()); }
    // The field of slot `index` (0-8) as text, and set.
    QString FieldText(int index) const;
    void SetFieldText(int index, const QString& text);

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

public:
    bool OnApply() override;

private:
    std::array<QLineEdit*, 6> edits_{};
    ZVHistoryCombo* material_ = nullptr;
    ZVHistoryCombo* vendor_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
    QLabel* created_ = nullptr;
    QLabel* saved_ = nullptr;
};
