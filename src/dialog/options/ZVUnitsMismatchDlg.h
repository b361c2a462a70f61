#pragma once
// The question asked when geometry of other units comes into a part (ZVPartDoc::
// GetImportScaleFactor): the part's units and the incoming ones, and how to bring it in. It starts
// from the remembered choice and remembers the new one on OK; a factor outside 1e-8 to 1e10 is
// refused and the dialog stays open.
#include "entities/document/solids/ZVUnitsMismatch.h"

#include <QDialog>

#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

class ZVUnitsMismatchDlg : public QDialog {
public:
    static constexpr std::array<int, 4> kOptions = {1837, 1838, 2153, 2154};

    explicit ZVUnitsMismatchDlg(const ZVUnitsMismatchRequest& request, QWidget* parent = nullptr);

    const ZVUnitsMismatchAnswer& Answer() const { return answer_; }
    QAbstractButton* OptionButton(int option) const;
    QCheckBox* ConvertCheck() const { return convert_; }
    QLineEdit* FactorField() const { return factor_; }
    QLineEdit* PartScaleField() const { return partScale_; }
    QLineEdit* IncomingScaleField() const { return incomingScale_; }

    void accept() override;

    // The runner GetImportScaleFactor asks through.
    static std::optional<ZVUnitsMismatchAnswer> Ask(const ZVUnitsMismatchRequest& request);

private:
    bool Exchange(bool save);
    void OnOption();

    ZVUnitsMismatchRequest request_;
    ZVUnitsMismatchAnswer answer_;
    QButtonGroup* options_ = nullptr;
    QCheckBox* convert_ = nullptr;
    QLineEdit* factor_ = nullptr;
    QLineEdit* partScale_ = nullptr;
    QLineEdit* incomingScale_ = nullptr;
};
