/*
 * Lays out the button row of a sheet in two stages and, when asked, shows a symbol in a preview
 * window. The constructors build OK, Cancel and Help through BuildRow. OnInitDialog adds Edit and
 * Move later, since the no-buttons flag is set between construction and showing. AddPreview
 * remembers the symbol and, if it has to draw it, the segment it drew into; RefreshPreview and the
 * destructor work from those two.
 */
#include "dialog/detailing/common/ZVEditMoveSheet.h"

#include "dialog/controls/ZVHoopsWnd.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/object/ZVBase.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <QFormLayout>
#include <QLayout>

#include <cstdint>
#include <string>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ZVEditMoveSheet::ZVEditMoveSheet(unsigned captionId, QWidget* parent, unsigned firstPage)
    : ZVStickySheet(captionId, "EditMove", parent, firstPage) {
    BuildRow();
}

ZVEditMoveSheet::ZVEditMoveSheet(const char* caption, QWidget* parent, unsigned firstPage)
    : ZVStickySheet(caption, "EditMove", parent, firstPage) {
    BuildRow();
}

void ZVEditMoveSheet::BuildRow() {
    // OK, Cancel and Help in a row of their own, so that Edit and Move can follow them in order.
    Buttons()->hide();
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    help_ = new QPushButton(QStringLiteral("Help"), this);
    ok_->setDefault(true);
    for (QPushButton* b : {ok_, cancel_, help_}) row->addWidget(b);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Edit and Move answer null until OnInitDialog has made them, as does an unknown id.
QPushButton* ZVEditMoveSheet::Button(int id) const {
    switch (id) {
        case 1:
            return ok_;
        case 2:
            return cancel_;
        case kHelp:
            return help_;
        case kEdit:
            return edit_;
        case kMove:
            return move_;
        default:
            return nullptr;
    }
}

bool ZVEditMoveSheet::OnInitDialog() {
    (void)ZVStickySheet::OnInitDialog();
    // The test of edit_ keeps a second initialisation from adding another pair of buttons.
    if (noButtons_ || edit_ != nullptr || ok_ == nullptr || cancel_ == nullptr || help_ == nullptr) return true;
    // The row is taken as the last item of the sheet's layout, so nothing may be appended to that
    // layout after BuildRow.
    auto* row = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(layout()->count() - 1)->layout());
    edit_ = new QPushButton(QStringLiteral("Edit"), this);
    move_ = new QPushButton(QStringLiteral("Move"), this);
    for (QPushButton* b : {edit_, move_}) {
        b->setFont(ok_->font());
        // Without this a focused Edit or Move would become the default button and take Enter from
        // OK.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    // The id itself is the dialog's result, distinct from 1 for accept and 0 for reject, and
    // accept() is not called first.
    connect(edit_, &QPushButton::clicked, this, [this] { done(kEdit); });
    connect(move_, &QPushButton::clicked, this, [this] { done(kMove); });
    return true;
}

int ZVEditMoveSheet::ScriptButton(const std::string& button) const {
    if (!noButtons_ && button == "edit") return kEdit;
    if (!noButtons_ && button == "move") return kMove;
    return ZVStickySheet::ScriptButton(button);
}

// The symbol is held by pointer and used here, so it must outlive a sheet that drew it.
ZVEditMoveSheet::~ZVEditMoveSheet() {
    if (ownSegment_ == 0 || !previewed_) return;
    // The template leaves the preview's segment before it goes.
    previewed_->RemoveFromHDB(false);
    ZVDisplayDB::Get().DeleteByKey(ownSegment_);
}

ZVHoopsWnd* ZVEditMoveSheet::AddPreview(QWidget* page, ZVBase& symbol) {
    // A sheet has one preview: a later call returns it and ignores the new symbol.
    if (preview_) return preview_;
    previewed_ = &symbol;
    preview_ = new ZVHoopsWnd(page);
    preview_->Create(page, QRect(0, 0, 280, 140), QStringLiteral("SymbolPreview"));
    preview_->setMinimumSize(280, 140);
    if (auto* form = qobject_cast<QFormLayout*>(page->layout()))
        form->addRow(preview_);
    else if (page->layout())
        page->layout()->addWidget(preview_);
    // Key 0 means the symbol has no display yet. The sheet's address in the segment name keeps two
    // open sheets apart. If the segment can't be opened, ownSegment_ stays 0 and the preview stays
    // empty.
    if (symbol.GetSegmentKey(false) == 0) {
        const std::string name = "/preview geometry/symbol sheet " + std::to_string(reinterpret_cast<std::uintptr_t>(this));
        ZVOpenSegment open(name.c_str());
        if (open.Key() != kZVGFailed) {
            ownSegment_ = open.Key();
            (void)symbol.AddToHDB(false);
        }
    }
    if (ownSegment_ != 0)
        preview_->IncludeKey(ownSegment_);
    else if (const long key = symbol.GetSegmentKey(false))
        preview_->IncludeKey(key);
    return preview_;
}

void ZVEditMoveSheet::RefreshPreview() {
    if (!preview_ || !previewed_) return;
    // The symbol is updated before the fit, so that the view is fitted to its new shape.
    previewed_->OnUpdate();
    preview_->FitWorld();
    preview_->update();
}
