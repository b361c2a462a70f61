#pragma once
// The base of the curve modify pages on an entity's edit sheet: a grid of number fields bound to
// the page model's values. The fields show the model as loaded; OK reads every field, refuses the
// page (focus on the field, the sheet stays open) for junk or a value that is not finite, applies
// the model to the live entity and, while a macro records, writes the model's MODIFYENT on the
// edit command's handle. The sheet's Cancel needs nothing of the page: the edit's transaction takes
// back what was applied.
#include "core/ZVCoord.h"
#include "core/zv_ptr_base.h"
#include "dialog/framework/ZVPropertyPage.h"

#include <functional>
#include <string>
#include <vector>

class QGridLayout;
class QLineEdit;
class QPushButton;
class ZVAnim;
class ZVEntity;
class ZVPartDoc;

class ZVModPage : public ZVPropertyPage {
public:
    explicit ZVModPage(const QString& caption, QWidget* parent = nullptr);

    // The field named `name` (a point's are name.x, name.y and name.z); null when there is none.
    QLineEdit* Field(const QString& name) const;

    bool OnApply() override;

    // The remembered position methods of the pick buttons and of the drag and tangent requests,
    // shared by every modify page; each starts afresh (0) after a relative method (7, 8) or when
    // defaults are not kept between commands.
    enum Method { kPickMethod, kMoveMethod, kDragMethod, kTangentMethod };
    static int& RememberedMethod(Method which);
    static int StartMethod(Method which);

protected:
    // The entity the page edits (by handle: null once it is gone) and its document.
    void SetEntity(ZVEntity& entity);
    ZVEntity* Entity() const;
    ZVPartDoc* Document() const;

    // A position asked in the model with the sheet out of the way, a marker at `position` and
    // `anim` following the cursor: 0 with `position` the one given, else the event that ended the
    // input (14 without an entity or a document).
    int PickPosition(ZVCoord& position, ZVAnim* anim, unsigned prompt);
    // PickPosition with the whole entity following the cursor from `position`: the drag's live moves
    // are taken back when the input ends, whatever its end, so that the page then moves it once.
    int PickWhole(ZVCoord& position, unsigned prompt);
    // The whole entity moved in the model with the sheet out of the way: a base position (10626, the
    // entity can be snapped to), then the destination (10627) while the entity follows the cursor;
    // back up there asks for the base again. 0 with the entity moved once, from where it was, by
    // `displacement`; else the event that ended it (14 without an entity or a document), the entity
    // as it was.
    int Move(ZVCoord& displacement);
    // Adds the Move button ("move"): the fields are read and applied first (a refused one keeps the
    // page as it is), then Move; after a move `moved` brings the page's values along and the fields
    // show them.
    QPushButton* AddMoveButton(const std::function<void(const ZVCoord&)>& moved, bool sameRow = false);
    // After an interactive step that ended with `event`: true to go on on the page (0, 13); the
    // events that leave a command (14, 16, 17) are posted again and the sheet ends with Cancel, as
    // it does for every other ending.
    bool StayOn(int event);
    // A push button named `name` on its own row (or beside the last one with `sameRow`).
    QPushButton* AddButton(const QString& name, const QString& text, const std::function<void()>& action,
                           bool sameRow = false);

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
        QString text = {};   // what ShowModel put in the field
        double shown = 0.0;  // the value it showed there
    };
    QGridLayout* grid_;
    std::vector<Binding> fields_;
    zv_ptr<ZVEntity> entity_;
    int buttonColumn_ = 0;
};
