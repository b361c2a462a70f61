/*
 * Shows two tallies of entities per type side by side. The function that Register installs counts
 * a level when it gets one and the whole part otherwise, and runs the dialog modally over the
 * result. The dialog keeps only pointers to the tallies; OnInitDialog turns them into list rows
 * through Rows, and the column widths are worked out then and again at each resize.
 */
#include "dialog/dialogs/ZVEntCountDlg.h"

#include "dialog/dialogs/ZVListDialogParts.h"
#include "dialog/dialogs/ZVMasking.h"
#include "dialog/trees/ZVTreeCtrl.h"
#include "modify/ZVLevelCommands.h"
#include "services/ZVWinApp.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

using zv_list_dialog::Text;

ZVEntCountDlg::ZVEntCountDlg(const ZVEntityCounts* first, const ZVEntityCounts* second, bool partForm,
                             QWidget* parent)
    : ZVStickyDialog("EntCount", kTemplate, parent), first_(first), second_(second), partForm_(partForm) {
    auto* layout = new QVBoxLayout(this);
    list_ = new ZVTreeCtrl(this);
    list_->setObjectName(QStringLiteral("list%1").arg(kList));
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    layout->addWidget(buttons);
    resize(420, 360);
}

std::vector<ZVEntCountDlg::Row> ZVEntCountDlg::Rows(const ZVEntityCounts& first,
                                                    const ZVEntityCounts& second) {
    // The type tables have to be set up before TypeOrder and TypeName are read below.
    ZVMasking::InitTypeTables();
    std::vector<Row> rows;
    for (const int t : ZVMasking::TypeOrder()) {
        const auto i = static_cast<std::size_t>(t);
        // Counts of 0 and 3 make a row, 0 and 0 do not. A negative type number turns into a huge
        // index and fails the size test as well. Only the first table's size is tested, so both
        // must be equally long.
        if (i >= first.size() || (first[i] == 0 && second[i] == 0)) continue;
        rows.push_back({ZVMasking::TypeName(t), std::to_string(first[i]), std::to_string(second[i])});
    }
    return rows;
}

bool ZVEntCountDlg::OnInitDialog() {
    (void)ZVStickyDialog::OnInitDialog();
    setWindowTitle(Text(kTitle));
    list_->setHeaderLabels({Text(kTypeHeader), Text(partForm_ ? kPartFirst : kLevelFirst),
                            Text(partForm_ ? kPartSecond : kLevelSecond)});
    list_->clear();
    // Stands in for a null table, since Rows takes references.
    const ZVEntityCounts none{};
    for (const Row& row : Rows(first_ ? *first_ : none, second_ ? *second_ : none)) {
        auto* item = new ZVTreeCtrlItem(
            list_,
            {QString::fromStdString(row[0]), QString::fromStdString(row[1]), QString::fromStdString(row[2])});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    SizeColumns();
    return true;
}

// The two count columns are each a quarter of the window's width; the name takes the rest.
void ZVEntCountDlg::SizeColumns() {
    // At a dialog width of 420 each count column gets 105; with a viewport of 400 the name gets
    // 400 - 210 = 190. The name never drops below a quarter, so in a narrow viewport the columns
    // run wider than the list.
    const int quarter = width() / 4;
    // With stretching on, Qt would widen the last column past its quarter.
    list_->header()->setStretchLastSection(false);
    list_->setColumnWidth(1, quarter);
    list_->setColumnWidth(2, quarter);
    list_->setColumnWidth(0, std::max(quarter, list_->viewport()->width() - 2 * quarter));
}

// The widths are set afresh here, so a column the user dragged loses its width at the next resize.
void ZVEntCountDlg::resizeEvent(QResizeEvent* event) {
    ZVStickyDialog::resizeEvent(event);
    SizeColumns();
}

void ZVEntCountDlg::Register() {
    ZVLevelCommands::SetCountRunner([](ZVPartDoc& doc, const ZVLevel* level) {
        if (level)
            ShowLevelCounts(level);
        else
            ShowPartCounts(&doc);
    });
}

void ZVEntCountDlg::ShowLevelCounts(const ZVLevel* level) {
    // This local must live until exec returns, because the dialog reads the counts through
    // pointers.
    const ZVEntityCountPair counts = CountLevelEntities(level);
    ZVEntCountDlg dialog(&counts.first, &counts.second, false);
    (void)dialog.exec();
}

void ZVEntCountDlg::ShowPartCounts(ZVPartDoc* doc) {
    const ZVEntityCountPair counts = CountPartEntities(doc);
    ZVEntCountDlg dialog(&counts.first, &counts.second, true);
    (void)dialog.exec();
}
