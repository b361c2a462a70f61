#pragma once
// The options of the chain offset command. Its distance, angle and depth are tied by
// distance = depth x tan(angle): the method names the two the user gives, and the third is
// computed as a field is left. The relation is plain functions, used by the dialog and by tests.
#include <QDialog>

#include <array>

class QButtonGroup;
class QLineEdit;
class ZVDataExchange;

struct ZVChainOffValues {
    enum Method : int { DistanceAngle = 0, DistanceDepth = 1, AngleDepth = 2 };
    int method = DistanceAngle;
    double distance = 1.0;
    double angle = 0.0;  // degrees
    double depth = 0.0;
    int join = 0;
    int cornering = 0;
    int representation = 0;
    double chordTolerance = 0.01;
};

namespace ZVChainOff {
// The bounds of the fields (inclusive).
inline constexpr double kLengthLimit = 1e10;
inline constexpr double kAngleLimit = 90.0;
inline constexpr double kMinChordTolerance = 1e-8;

enum class Field { Distance, Angle, Depth };

// Which fields the user types in; the one the method computes is disabled.
bool IsEnabled(int method, Field field);

// Computes what the method derives once `left` was left, as the dialog does on leaving a field.
// A result that is not finite or falls outside its field's range is refused: the values stay as
// they were and `refused` (when given) names the field that could not take it.
bool Compute(ZVChainOffValues& values, Field left, Field* refused = nullptr);
}  // namespace ZVChainOff

class ZVChainOffDlg : public QDialog {
public:
    static constexpr unsigned kTemplateId = 30057;
    static constexpr int kMethodIds[3] = {1607, 1608, 1609};
    static constexpr int kDistanceId = 1610, kAngleId = 1611, kDepthId = 1612, kJoinId = 1613;
    static constexpr int kCorneringId = 1614, kRepresentationId = 1617, kChordToleranceId = 1620;
    static constexpr int kResetId = 1180;

    explicit ZVChainOffDlg(QWidget* parent = nullptr);

    // Gives the chain offset command this dialog for its options.
    static void Register();

    // Shows the values in the controls, or reads them back and checks them; false when a field
    // stopped the exchange (its message shown, the dialog left open).
    bool UpdateData(bool save);

    QLineEdit* Distance() const { return distance_; }
    QLineEdit* Angle() const { return angle_; }
    QLineEdit* Depth() const { return depth_; }
    QLineEdit* ChordTolerance() const { return chord_; }

    void accept() override;
    void OnReset();

    // Set before the dialog opens; read after OK.
    ZVChainOffValues values;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void DoDataExchange(ZVDataExchange* pDX);
    void EnableByMethod();
    void OnMethodChanged();
    void OnLeave(ZVChainOff::Field field);
    void OnLeaveChordTolerance();
    QLineEdit* FieldEdit(ZVChainOff::Field field) const;

    QButtonGroup* method_ = nullptr;
    QButtonGroup* cornering_ = nullptr;
    QButtonGroup* representation_ = nullptr;
    QLineEdit* distance_ = nullptr;
    QLineEdit* angle_ = nullptr;
    QLineEdit* depth_ = nullptr;
    QLineEdit* chord_ = nullptr;
    class QCheckBox* join_ = nullptr;
    bool initialised_ = false;
    bool exchanging_ = false;  // no field-leaving work while a message box of the exchange is up
};
