#include "dialog/modify/ZVModPage.h"

#include "entities/object/ZVEntityEditSheet.h"
#include "services/ZVWinApp.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {
QString Shown(double value) {
    // Enough digits that a field left alone reads back the value it was given.
    return QString::number(value, 'g', 17);
}
}  // namespace

ZVModPage::ZVModPage(const QString& caption, QWidget* parent)
    : ZVPropertyPage(caption, parent), grid_(new QGridLayout(this)) {}

QLineEdit* ZVModPage::Field(const QString& name) const {
    for (const Binding& b : fields_)
        if (b.edit->objectName() == name) return b.edit;
    return nullptr;
}

void ZVModPage::AddNumber(const QString& name, const QString& label, double& value) {
    const int row = grid_->rowCount();
    grid_->addWidget(new QLabel(label, this), row, 0);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    grid_->addWidget(edit, row, 1);
    fields_.push_back({edit, &value});
}

void ZVModPage::AddPoint(const QString& name, const QString& label, ZVCoord& point) {
    const int row = grid_->rowCount();
    grid_->addWidget(new QLabel(label, this), row, 0);
    double* values[] = {&point[0], &point[1], &point[2]};
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name + "." + axes[i]);
        grid_->addWidget(edit, row, 1 + i);
        fields_.push_back({edit, values[i]});
    }
}

void ZVModPage::OnInitDialog() {
    LoadModel();
    ShowModel();
}

void ZVModPage::ShowModel() {
    for (const Binding& b : fields_) b.edit->setText(Shown(*b.value));
}

bool ZVModPage::OnApply() {
    if (!ReadFields() || !ApplyModel()) return false;
    if (ZVWinApp::IsRecording())
        (void)ZVWinApp::MacroWrite(ZVEntityEditSheet::TakePickText() +
                                   RecordModel(ZVEntityEditSheet::kHandleName));
    return true;
}

bool ZVModPage::ReadFields() {
    // Every field is read before the model changes, so that a refused one leaves the entity alone.
    std::vector<double> read;
    read.reserve(fields_.size());
    for (const Binding& b : fields_) {
        bool ok = false;
        const double v = b.edit->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            b.edit->setFocus();
            b.edit->selectAll();
            return false;
        }
        read.push_back(v);
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) *fields_[i].value = read[i];
    return true;
}
