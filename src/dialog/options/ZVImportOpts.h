#pragma once
// The options of importing a part file into the active part, behind the import's file dialog's
// Options button: the parent level, the level handling, a composite, the drag, the turn and scale,
// and the group. Read from "Import" when it opens and written there on OK; Cancel writes nothing.
#include <QDialog>

#include <string>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class ZVHistoryCombo;
class ZVLevel;
class ZVLevelCombo;
class ZVPartDoc;

class ZVImportOpts : public QDialog {
public:
    struct Values {
        int parentLevelOpt = 0;
        std::string parentLevel;
        int levelOpt = 1;
        bool makeComposite = false;
        int levelOffset = 0;
        bool animate = false;
        int rotateOpt = 1;
        std::string rotate = "0";
        int scaleOpt = 1;
        double scaleValue = 1.0;
        int group = 0;
        std::string groupName;
    };

    explicit ZVImportOpts(ZVPartDoc* document, QWidget* parent = nullptr);

    Values values;
    QAbstractButton* Radio(int controlId) const;
    ZVLevelCombo* LevelCombo() const { return level_; }
    ZVHistoryCombo* OffsetCombo() const { return offset_; }
    QCheckBox* CompositeCheck() const { return composite_; }
    QComboBox* RotateCombo() const { return rotate_; }
    QLineEdit* ScaleField() const { return scale_; }
    QComboBox* GroupCombo() const { return groupName_; }

    void accept() override;

private:
    bool Exchange(bool save);
    void Enable();
    void OnRadio();

    QButtonGroup* parent_ = nullptr;
    QButtonGroup* levelOpt_ = nullptr;
    QButtonGroup* rotateOpt_ = nullptr;
    QButtonGroup* scaleOpt_ = nullptr;
    QButtonGroup* group_ = nullptr;
    ZVLevelCombo* level_ = nullptr;
    ZVHistoryCombo* offset_ = nullptr;
    QCheckBox* composite_ = nullptr;
    QCheckBox* animate_ = nullptr;
    QComboBox* rotate_ = nullptr;
    QLineEdit* scale_ = nullptr;
    QComboBox* groupName_ = nullptr;
    ZVLevel* resolved_ = nullptr;  // the level the combo named when the values were last taken
};
