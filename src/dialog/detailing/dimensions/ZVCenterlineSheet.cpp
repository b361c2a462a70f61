/*
 * Builds the centre-line dialog and keeps its controls and a drawn preview in step with the page
 * model. A click, a finished edit or a script field changes the model first; Show then copies the
 * model back into the controls and rebuilds the preview. The preview line is a scratch entity
 * drawn into a display segment the sheet creates for itself, and at most one such line exists at a
 * time. Both are removed when the sheet is destroyed. The attribute page is applied only when the
 * sheet is accepted.
 */
#include "dialog/detailing/dimensions/ZVCenterlineSheet.h"

#include "base/ZVNumText.h"
#include "dialog/controls/ZVHoopsWnd.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "entities/object/ZVEntity.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>

#include <cstdint>
#include <optional>
#include <string>
#include <QVBoxLayout>

namespace {

// A picture of a centre-line style: a dashed axis line or lines, a centre mark, arms, a point.
QIcon StylePicture(int style) {
    QPixmap picture(40, 40);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen dashed(Qt::black, 1, Qt::DashDotLine);
    QPen solid(Qt::black, 1.5);
    const QPointF c(20, 20);
    switch (style) {
        case 0:  // horizontal
            painter.setPen(dashed);
            painter.drawLine(QPointF(2, 20), QPointF(38, 20));
            break;
        case 1:  // vertical
            painter.setPen(dashed);
            painter.drawLine(QPointF(20, 2), QPointF(20, 38));
            break;
        case 2:  // along two points
            painter.setPen(dashed);
            painter.drawLine(QPointF(4, 36), QPointF(36, 4));
            break;
        // Styles 3 to 7 share a grey circle and differ in what is laid over it: 5 gets the mark
        // and the arms, 4 the point and the arms, 7 the point alone.
        default: {
            painter.setPen(QPen(Qt::gray, 1));
            painter.drawEllipse(c, 12, 12);
            const bool mark = style == 3 || style == 5;
            const bool arms = style == 4 || style == 5 || style == 6;
            const bool point = style == 4 || style == 7;
            painter.setPen(solid);
            if (mark) {
                painter.drawLine(c - QPointF(4, 0), c + QPointF(4, 0));
                painter.drawLine(c - QPointF(0, 4), c + QPointF(0, 4));
            }
            if (point) painter.drawEllipse(c, 1.5, 1.5);
            // The arms stop 8 short of the centre on each side (12 and 28 around 20), which leaves
            // room for a mark reaching 4 or the small point.
            if (arms) {
                painter.setPen(dashed);
                painter.drawLine(QPointF(2, 20), QPointF(12, 20));
                painter.drawLine(QPointF(28, 20), QPointF(38, 20));
                painter.drawLine(QPointF(20, 2), QPointF(20, 12));
                painter.drawLine(QPointF(20, 28), QPointF(20, 38));
            }
            break;
        }
    }
    return QIcon(picture);
}

}  // namespace

ZVCenterlineSheet::ZVCenterlineSheet(QWidget* parent) : ZVStickySheet(kCaption, "CenterLine", parent, 0) {
    page_ = new ZVPropertyPage(QStringLiteral("Centre line"));
    auto* layout = new QVBoxLayout(page_);
    auto* styleBox = new QGroupBox(QStringLiteral("Style"), page_);
    auto* grid = new QGridLayout(styleBox);
    auto* styleGroup = new QButtonGroup(this);
    for (int i = 0; i < 8; ++i) {
        auto* radio = new QRadioButton(QString::fromStdString(ZVCLinePageModel::StyleNames()[i]), styleBox);
        radio->setIcon(StylePicture(i));
        radio->setIconSize(QSize(40, 40));
        styleGroup->addButton(radio, i);
        // Four buttons to a row, so style 5 lands in row 1, column 1; the label below takes row 2
        // across all four columns.
        grid->addWidget(radio, i / 4, i % 4);
        styles_.push_back(radio);
        connect(radio, &QRadioButton::clicked, this, [this, i] {
            model_.SetStyle(i);
            Show();
        });
    }
    styleLabel_ = new QLabel(styleBox);
    grid->addWidget(styleLabel_, 2, 0, 1, 4);
    layout->addWidget(styleBox);

    auto* valueBox = new QGroupBox(QStringLiteral("Extensions"), page_);
    auto* form = new QFormLayout(valueBox);
    auto* typeRow = new QHBoxLayout;
    auto* typeGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        // The language text may give fewer than three names; the button is still made, with an
        // empty caption, so that its index keeps matching the value type.
        const auto& names = model_.ValueTypeNames();
        auto* radio = new QRadioButton(i < static_cast<int>(names.size()) ? QString::fromStdString(names[i]) : QString(),
                                       valueBox);
        typeGroup->addButton(radio, i);
        typeRow->addWidget(radio);
        types_.push_back(radio);
        connect(radio, &QRadioButton::clicked, this, [this, i] {
            model_.SetValueType(i);
            Show();
        });
    }
    form->addRow(QStringLiteral("Value"), typeRow);
    for (bool axial : {true, false}) {
        auto* edit = new QLineEdit(valueBox);
        auto* unit = new QLabel(valueBox);
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(unit);
        form->addRow(axial ? QStringLiteral("Axial") : QStringLiteral("Radial"), row);
        (axial ? axial_ : radial_) = edit;
        (axial ? axialLabel_ : radialLabel_) = unit;
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, axial] {
            // setText clears the modified flag, so only typed text goes through the calculator.
            // Without this test, leaving an untouched field would write the value back as rounded
            // to the 12 digits shown.
            if (!edit->isModified()) return;
            std::string text = edit->text().toStdString();
            // On refusal the model keeps its value and the flag stays set, so leaving the field
            // again tries the text again.
            if (!model_.LeaveExtension(axial, text)) {
                edit->setFocus();
                return;
            }
            edit->setModified(false);
            Show();
        });
    }
    layout->addWidget(valueBox);
    preview_ = new ZVHoopsWnd(page_);
    preview_->Create(page_, QRect(0, 0, 280, 140), QStringLiteral("CenterLinePreview"));
    preview_->setMinimumSize(280, 140);
    layout->addWidget(preview_);
    {
        // The sheet's address makes the name differ between sheets open at the same time, so they
        // do not draw into one another's segment.
        const std::string name =
            "/preview geometry/centre line sheet " + std::to_string(reinterpret_cast<std::uintptr_t>(this));
        ZVOpenSegment open(name.c_str());
        // On failure the key stays 0, which RefreshPreview and the destructor both take as having
        // no segment.
        if (open.Key() != kZVGFailed) ownSegment_ = open.Key();
    }
    if (ownSegment_ != 0) preview_->IncludeKey(ownSegment_);
    layout->addStretch(1);
    AddPage(page_, page_->Caption());

    attributes_ = new ZVAttrPage(0, nullptr, "");
    attributes_->Values().styleAllowed = false;
    attributes_->SetFillShown(false);
    AddPage(attributes_, attributes_->Caption());
    // This comes last because Show writes to the fields and labels without null checks, and the
    // preview takes its colour from the attribute page.
    Show();
}

// setChecked and setText raise neither clicked nor editingFinished, so filling the controls here
// does not run the handlers that call Show.
void ZVCenterlineSheet::Show() {
    for (int i = 0; i < static_cast<int>(styles_.size()); ++i) styles_[i]->setChecked(i == model_.Style());
    for (int i = 0; i < static_cast<int>(types_.size()); ++i) types_[i]->setChecked(i == model_.ValueType());
    axial_->setText(QString::number(model_.Axial(), 'g', 12));
    radial_->setText(QString::number(model_.Radial(), 'g', 12));
    styleLabel_->setText(QString::fromStdString(model_.StyleLabel()));
    const QString unit = QString::fromStdString(model_.ExtensionLabel());
    axialLabel_->setText(unit);
    radialLabel_->setText(unit);
    RefreshPreview();
}

// The preview line goes before the segment that holds it, while that segment still exists.
ZVCenterlineSheet::~ZVCenterlineSheet() {
    DropPreviewLine();
    if (ownSegment_ != 0) ZVDisplayDB::Get().DeleteByKey(ownSegment_);
}

// Takes the line out of the display before giving up the entity, then clears the pointer, so a
// repeated call does nothing.
void ZVCenterlineSheet::DropPreviewLine() {
    if (!previewLine_) return;
    previewLine_->RemoveFromHDB(false);
    g_forget(previewLine_);
    previewLine_ = nullptr;
}

void ZVCenterlineSheet::RefreshPreview() {
    if (!preview_ || ownSegment_ == 0) return;
    DropPreviewLine();
    // A line of 40 between its ends, or a mark on a circle of radius 10, with the extension the
    // page gives: a percentage of the length or radius, or a length as it stands (the part's units
    // are not known here).
    const int style = model_.Style();
    // Relies on the enumeration placing the styles drawn on a circle from CL_Cross onwards, after
    // the straight lines.
    const bool mark = style >= ZVS::CL_Cross;
    const bool absolute = model_.ValueType() != 0;
    // A mark previews the radial extension and a straight line the axial one, so editing the other
    // value leaves the picture as it was.
    const double value = mark ? model_.Radial() : model_.Axial();
    // The initial value 10 becomes 0.1 as a percentage (type 0) and stays 10 for the two length
    // types.
    const double extension = absolute ? value : value * 0.01;
    const ZVCoord first(0, 0, 0);
    // The aligned end (32, 24) also lies 40 from the origin, so the same extension looks equally
    // long in all three line styles.
    const ZVCoord second = style == ZVS::CL_Vertical ? ZVCoord(0, 40, 0)
                           : style == ZVS::CL_Aligned ? ZVCoord(32, 24, 0)
                                                      : ZVCoord(40, 0, 0);
    const double radius = 10.0;
    // In the colour the attribute page gives the new centre lines, else the first of the map.
    ZVEntityAttrib attrib;
    attrib.basic.colour = 0;
    attrib.basic.style = ZVCenterLine::StyleOf(static_cast<unsigned char>(style));
    if (attributes_ && attributes_->Values().setColor && attributes_->Values().color >= 0)
        attrib.basic.colour = static_cast<unsigned char>(attributes_->Values().color);
    // The segment is opened before the line is made and drawn, so that its geometry goes into the
    // segment the preview window includes. If it cannot be opened, the preview stays without a
    // line, the old one being gone already.
    ZVOpenSegment open(ownSegment_);
    if (open.Key() == kZVGFailed) return;
    // The style decides which geometry is passed: a straight line gets its second point and no
    // radius, a mark gets a radius and no second point, with the first point as its centre.
    previewLine_ = ZVStore::scratch().create<ZVCenterLine>(nullptr, attrib, ZVMatrix(),
                                                           static_cast<ZVS::CenterlineType>(style), absolute,
                                                           extension, first, mark ? nullptr : &second,
                                                           mark ? &radius : nullptr);
    previewLine_->Draw();  // outside a document the lines are made here
    (void)previewLine_->AddToHDB(false);
    preview_->FitWorld();
    preview_->update();
}

// When the attribute page refuses its values on OK, the sheet stays open. Cancelling does not
// apply the page, nor does accepting when the page was never initialised.
void ZVCenterlineSheet::done(int result) {
    if (result == QDialog::Accepted && attributes_->IsInitialised() && !attributes_->OnApply()) return;
    ZVStickySheet::done(result);
}

bool ZVCenterlineSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<long long> n = zv::ParseInt(value);
    // Tests that the text parsed before using the number, so "abc" and "8" for the style both
    // fail, the latter with: style takes a number from 0 to 7, not "8".
    const auto choice = [&](long long last) {
        if (n && *n >= 0 && *n <= last) return true;
        why = name + " takes a number from 0 to " + std::to_string(last) + ", not \"" + value + "\"";
        return false;
    };
    if (name == "style") {
        if (!choice(7)) return false;
        model_.SetStyle(static_cast<int>(*n));
    } else if (name == "valuetype") {
        if (!choice(2)) return false;
        model_.SetValueType(static_cast<int>(*n));
    } else if (name == "axial" || name == "radial") {
        // The calculator step takes a text it may change, so it works on a copy of the script's
        // value.
        std::string text = value;
        if (!model_.LeaveExtension(name == "axial", text)) {
            why = name + " does not take \"" + value + "\"";
            return false;
        }
    } else {
        // Other names belong to the base sheet; they return here and skip the refresh below.
        return ZVStickySheet::SetScriptField(name, value, why);
    }
    Show();
    return true;
}
