#pragma once
// The sheet that edits one print configuration, opened from the Print page of Tools-Options: the
// pages General, Colour, Width, Dash scale, Stamp and Calibration, in that order, over the rules
// of ZVPrintConfigPages. The pages exchange their controls with the configuration the sheet is
// given; OK takes them only when every field reads (a refused field keeps the sheet open on its
// page). The caller stores the configuration.
#include "display/ZVPrintConfig.h"

#include <QDialog>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QTabWidget;
class ZVEditColorWell;

class ZVPrintConfigSheet : public QDialog {
public:
    enum Page { kGeneral, kColour, kWidth, kDashScale, kStamp, kCalibration };

    // `partActive`: a part is open, whose `palette` the colour page can copy.
    ZVPrintConfigSheet(ZVPrintConfig& config, bool partActive, std::vector<std::uint32_t> palette,
                       QWidget* parent = nullptr);
    ~ZVPrintConfigSheet() override;

    QTabWidget* Tabs() const { return tabs_; }
    // A control by its number (1041 region, 2630 width in inches, 8065 first table field ...).
    QWidget* Control(int id) const;
    QLineEdit* Field(int id) const;
    // Every page's controls into the configuration (false at the first refused field, which gets
    // the focus), or the configuration into the controls.
    bool Exchange(bool save);
    // The six lines the stamp test shows, as last built.
    const std::vector<std::string>& TestedStamp() const { return tested_; }

    void accept() override;

    // Edits the stored configuration `name`, starting from `source` (empty: itself), and stores
    // it after OK. Installed as the Print page's editor.
    static bool Edit(const std::string& name, const std::string& source);

private:
    QWidget* BuildGeneral();
    QWidget* BuildColour();
    QWidget* BuildTable(Page page);
    QWidget* BuildStamp();
    QWidget* BuildCalibration();
    void Enable();
    void DrawSamples();
    void TestStamp();
    QLineEdit* AddField(int id, QWidget* parent);
    void Register(int id, QWidget* control);
    double& Inches(int i);  // SizeX, SizeY, OffsetX, OffsetY

    ZVPrintConfig& config_;
    bool partActive_;
    std::vector<std::uint32_t> palette_;
    QTabWidget* tabs_ = nullptr;
    std::map<int, QWidget*> controls_;
    double millimetres_[4] = {0, 0, 0, 0};  // the size and offset fields in millimetres
    int tableOption_[2] = {0, 0};           // the width and dash options the fields show
    std::vector<QColor> grid_;
    ZVEditColorWell* well_ = nullptr;
    std::vector<std::string> tested_;
};
