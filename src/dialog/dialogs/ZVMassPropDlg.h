#pragma once
// The mass properties of the selected solids, one record per solid and the total last: pick one
// or the total, change densities, the angular velocity and the reference origin and see the rest
// follow, and add the centroid and the principal axes to the model. The totals, the spreading of
// a total density and the modelling are plain functions; the dialog binds them to its fields.
#include "base/ZVResult.h"
#include "verify/ZVMassProperties.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ZVDataExchange;
class ZVEntity;
class ZVPartDoc;

namespace ZVMassPropRules {
inline constexpr double kEpsilon = 4.440892098500626e-16;  // 2^-51
inline constexpr double kMinDensity = 2.2250738585072014e-308;

// The text describing a record by its flags; 0 for none.
unsigned ResultTextId(const ZVMassProperties& record);
// Sums the solids (all records but the last) into the total (the last), then its inertia.
void RecomputeTotalMass(std::vector<ZVMassProperties>& records);
// The total's values about its centroid and origin: each solid's moved there, added up.
void RecomputeTotalInertia(std::vector<ZVMassProperties>& records);
// Gives every solid the total's density (area density) when `agree` says yes, and recomputes the
// total; false when declined (the total keeps the typed value, the solids theirs).
bool SpreadDensity(std::vector<ZVMassProperties>& records, const std::function<bool()>& agree);
bool SpreadAreaDensity(std::vector<ZVMassProperties>& records, const std::function<bool()>& agree);
// A point at the record's centroid, and three unit lines from it along the principal axes, with
// the active attributes on the active level.
ZVEntity* ModelCentroid(ZVPartDoc& doc, const ZVMassProperties& record);
std::vector<ZVEntity*> ModelPrincipalAxes(ZVPartDoc& doc, const ZVMassProperties& record);
// The caption cut at its first "(", without trailing blanks, with the accuracy appended.
std::string Caption(const std::string& caption, double accuracy);
// The report of every record, the total last, written to the text file at `path` (made or
// replaced; a file that cannot be written stays as it was). The total is recomputed first.
[[nodiscard]] ZVStatus PrintReport(std::vector<ZVMassProperties>& records, const std::string& path);
}  // namespace ZVMassPropRules

class ZVMassPropDlg : public QDialog {
public:
    static constexpr unsigned kTemplateId = 30352;
    static constexpr int kComboId = 1646, kResultId = 1189, kCentroidButtonId = 1766, kAxesButtonId = 1770,
                         kPrintButtonId = 1769;
    static constexpr int kDensityId = 2013, kAreaDensityId = 2012;
    static constexpr int kAngularVelocityIds[3] = {2018, 2019, 2020};
    static constexpr int kOriginIds[3] = {2422, 2423, 2424};
    static constexpr unsigned kSpreadDensity = 11033, kSpreadAreaDensity = 11034, kAccuracy = 11035;
    // Print's file dialog: its folder key, extension, file types and help.
    static constexpr const char* kPrintFolderKey = "MassProp";
    static constexpr unsigned kPrintFilter = 139, kPrintHelp = 42405;

    // The records belong to the caller; the last is the total.
    ZVMassPropDlg(ZVPartDoc* doc, std::vector<ZVMassProperties>& records, QWidget* parent = nullptr);

    // Makes the dialog the one the mass-properties command shows (ZVMassPropDialog).
    static void Register();

    ZVMassProperties& GetCurrentMassProp() { return records_[static_cast<std::size_t>(shown_)]; }
    int Shown() const { return shown_; }
    // Set once the dialog added entities to the model: the caller notes an undo state.
    bool modelled = false;

    bool UpdateData(bool save);
    void accept() override;
    QLineEdit* Field(int id) const;
    QComboBox* Combo() const { return combo_; }
    QLabel* Result() const { return result_; }
    QPushButton* CentroidButton() const { return centroidButton_; }
    QPushButton* AxesButton() const { return axesButton_; }
    QPushButton* PrintButton() const { return printButton_; }

    void OnEntity();
    void OnDensity();
    void OnAreaDensity();
    void OnAngularVelocity();
    void OnOrigin();
    void OnModelCentroid();
    void OnModelPrincipalAxes();
    // Print: asks for a text file and writes the report there; a file that cannot be written is
    // reported and the dialog stays.
    void OnPrint();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void DoDataExchange(ZVDataExchange* pDX);
    void SetResultText();
    bool IsTotal() const { return shown_ == static_cast<int>(records_.size()) - 1; }
    void Show();

    ZVPartDoc* doc_;
    std::vector<ZVMassProperties>& records_;
    int shown_ = 0;
    std::string baseTitle_ = "Mass Properties";
    QComboBox* combo_ = nullptr;
    QLabel* result_ = nullptr;
    QPushButton* centroidButton_ = nullptr;
    QPushButton* axesButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    std::vector<QLineEdit*> fields_;
    bool initialised_ = false;
    bool exchanging_ = false;
};
