#pragma once
// The grid and snap dialog: the display grid and the snap grid of a part, each switched on or off,
// with a spacing and an origin in x and y (construction-plane coordinates). Either set can be
// copied into the other, and either origin picked in the model while the dialog steps aside. The
// command that opens it fills the public fields before DoModal and applies them after IDOK.
//
// The numbers are calculator fields with 12 significant digits: a spacing from 1e-8 to 1e10, an
// origin from -1e10 to 1e10, both ends included. An expression shows its value and waits for a
// second OK; a value out of range or not finite is refused and keeps the dialog open.
#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class ZVDataExchange;
class ZVPartDoc;

class ZVGridSnapDlg : public QDialog {
public:
    static constexpr unsigned kTemplate = 30053;
    static constexpr unsigned kGridOriginPrompt = 10642, kSnapOriginPrompt = 10643;
    static constexpr double kMinSpacing = 1e-8, kMaxValue = 1e10;
    static constexpr int kDigits = 12;
    static constexpr int IDOK = 1, IDCANCEL = 2;

    enum Control : int {
        kGridOn = 1512,
        kGridX = 1513,
        kGridY = 1514,
        kGridOriginX = 1515,
        kGridOriginY = 1516,
        kSnapOn = 1517,
        kSnapX = 1518,
        kSnapY = 1519,
        kSnapOriginX = 1520,
        kSnapOriginY = 1521,
        kGridFromSnap = 1522,
        kSnapFromGrid = 1523,
        kPickGridOrigin = 1524,
        kPickSnapOrigin = 1525,
    };

    // One set: on, spacing x and y, origin x and y.
    struct Set {
        int on = 0;
        double spacingX = 0.5, spacingY = 0.5;
        double originX = 0.0, originY = 0.0;
    };

    // `document` (not owned; null: the active part) is where origins are picked.
    explicit ZVGridSnapDlg(ZVPartDoc* document, QWidget* parent = nullptr);
    ~ZVGridSnapDlg() override;

    Set grid, snap;

    // ---- the rules
    // Copies spacing and origin (the switch stays).
    static void CopySpacingAndOrigin(const Set& from, Set& to);
    // The method the next origin pick starts with: the one used last, except the relative methods
    // (7 polar, 8 delta) and while menu choices are not remembered.
    static int StartMethod(int last);
    // The method shared by both origin picks (0 at the start of a run).
    static int& PositionMethod();

    // IDOK or IDCANCEL.
    int DoModal();
    // Moves the fields into the controls (false) or back, checking them (true): false when a field
    // stopped the exchange.
    bool UpdateData(bool save);
    // Grid from snap (1522) and snap from grid (1523).
    void OnGridFromSnap();
    void OnSnapFromGrid();
    // Picks the grid's (true) or the snap's origin; 0 with the origin taken, else the event.
    int PickOrigin(bool gridOrigin);

    QLineEdit* Field(int id) const;
    QCheckBox* Switch(int id) const;

    void accept() override;

private:
    void DoDataExchange(ZVDataExchange* pDX);

    ZVPartDoc* document_;
    QCheckBox* gridOn_ = nullptr;
    QCheckBox* snapOn_ = nullptr;
    std::array<QLineEdit*, 8> fields_{};  // grid x, y, origin x, y; snap x, y, origin x, y
};
