#pragma once
// The base of the curve modify pages on an entity's edit sheet: a grid of number fields bound to
// the page model's values. The fields show the model as loaded; OK reads every field, refuses the
// page (focus on the field, the sheet stays open) for junk or a value that is not finite, applies
// the model to the live entity and, while a macro records, writes the model's MODIFYENT on the
// edit command's handle. The sheet's Cancel needs nothing of the page: the edit's transaction takes
// back what was applied.
#include "core/ZVCoord.h"
#include "dialog/framework/ZVPropertyPage.h"

#include <string>
#include <vector>

class QGridLayout;
class QLineEdit;

class ZVModPage : public ZVPropertyPage {
public:
    explicit ZVModPage(const QString& caption, QWidget* parent = nullptr);

    // The field named `name` (a point's are name.x, name.y and name.z); null when there is none.
    QLineEdit* Field(const QString& name) const;

    bool OnApply() override;

protected:
    // A number field named `name` under `label`, bound to `value`.
    void AddNumber(const QString& name, const QString& label, double& value);
    // Three fields on one row for a point.
    void AddPoint(const QString& name, const QString& label, ZVCoord& point);

    void OnInitDialog() override;

    // Every field into its value; false, with focus on the first field that is junk or not finite and
    // no value changed.
    bool ReadFields();
    // Every field shows its value again.
    void ShowModel();
    QGridLayout* Grid() const { return grid_; }

    // The model's side: its values from the entity, onto the entity (false: refused), its statement.
    virtual void LoadModel() = 0;
    virtual bool ApplyModel() = 0;
    virtual std::string RecordModel(const std::string& handle) const = 0;

private:
    struct Binding {
        QLineEdit* edit;
        double* value;
    };
    QGridLayout* grid_;
    std::vector<Binding> fields_;
};
