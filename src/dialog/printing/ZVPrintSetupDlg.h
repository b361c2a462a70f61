#pragma once
// The print setup dialog shown before a print or a preview: the configuration to print with, the
// paper region, the offsets, fitted or keyed-in scale, the anchor, the orientation and two print
// options, over the rules of ZVPrintSetup. It edits the printing configuration it is given and
// never stores configurations. Ends with QDialog::Accepted, Rejected or kSelect (the user asked to
// choose what to print; the caller lets the user select and shows the dialog again).
#include "app/views/ZVPrintSetup.h"

#include <QDialog>

#include <array>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrinter;
class QToolButton;

class ZVPrintSetupDlg : public QDialog {
public:
    static constexpr int kSelect = 1060;

    ZVPrintSetupDlg(ZVPrintConfig& config, ZVPrinterMeasure& printer, QWidget* parent = nullptr);
    ~ZVPrintSetupDlg() override;

    ZVPrintSetup& Setup() { return *setup_; }
    // The controls by their numbers (1041 region, 2630 width in inches, 1049 scale, 1050 + anchor ...).
    QWidget* Control(int id) const;
    QLineEdit* Field(int id) const;

    void accept() override;
    void reject() override;

private:
    void ShowAll();
    void LeaveField(int id);
    bool ReadScale();

    std::unique_ptr<ZVPrintSetup> setup_;
    QComboBox* names_ = nullptr;
    QButtonGroup* region_ = nullptr;
    QButtonGroup* scale_ = nullptr;
    QButtonGroup* orientation_ = nullptr;
    QButtonGroup* anchor_ = nullptr;
    QCheckBox* extractHLR_ = nullptr;
    QCheckBox* fastPrint_ = nullptr;
    QLineEdit* fields_[9] = {};  // 2630, 2631, 2636, 2637, 2642, 2643, 2648, 2649, 1049
};

// The measures of a Qt printer (the application's printer, or a PDF printer), for the setup.
class ZVQPrinterMeasure : public ZVPrinterMeasure {
public:
    explicit ZVQPrinterMeasure(QPrinter& printer) : printer_(printer) {}
    Metrics Measure() const override;
    int GetOrientation() const override;
    void SetOrientation(int orientation) override;

private:
    QPrinter& printer_;
};
