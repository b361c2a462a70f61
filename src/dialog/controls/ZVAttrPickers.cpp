/*
 * Implements combo boxes whose items are drawn as pictures or font samples instead of plain text.
 * The base class sends both the rows of the open list, through a delegate, and the closed field,
 * through paintEvent, to the DrawItem of the derived picker, with a flag telling the two apart.
 * Init or Fill must supply the rows first, since positions, widths and drawing depend on them. The
 * toolbar variants fill themselves, take a fixed size and pass the user's choice to ZVAttributeBar
 * with their command id. RegisterAttributePickers makes them available to toolbars by id.
 */
#include "dialog/controls/ZVAttrPickers.h"

#include "app/frame/ZVAttributeBar.h"
#include "dialog/controls/ZVDrawItem.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "dialog/controls/ZVToolbarButtonClass.h"
#include "display/ZVFontManager.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVRes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr unsigned kDimensionFontText = 4794;
constexpr unsigned kNoteFontText = 4795;

// The rows of a picker's list, each drawn by the picker's painter.
class ZVAttrComboDelegate : public QStyledItemDelegate {
public:
    // The combo is the delegate's parent and deletes it, so the reference stays valid for as long
    // as the delegate is used.
    explicit ZVAttrComboDelegate(ZVAttrCombo& combo) : QStyledItemDelegate(&combo), combo_(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool disabled = !(option.state & QStyle::State_Enabled);
        // In the open list the highlighted row plays the part of the focused one; the closed field
        // passes the widget's real focus instead.
        const bool focus = option.state & QStyle::State_Selected;
        combo_.DrawItem(*painter, option.rect, index.row(), disabled, focus, false);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The height comes from the combo, so the rows agree with the row count that
        // SetToolbarSize works out from the same ItemHeight.
        return QSize(option.rect.width(), combo_.ItemHeight());
    }

private:
    ZVAttrCombo& combo_;
};

// These texts mainly give the list its rows: the painters of the number pickers are handed a row
// position, not the text.
QStringList Numbers(std::initializer_list<int> values) {
    QStringList texts;
    for (int v : values) texts << QString::number(v);
    return texts;
}

// The font list begins with m_nStrokeFont stroke fonts. Without them the names start behind that
// block: with 3 stroke fonts among 10, row 0 is font 3 and 7 rows result. A negative count is
// taken as 0.
QStringList FontNames(bool strokeFonts) {
    QStringList names;
    const std::size_t first =
        strokeFonts ? 0 : static_cast<std::size_t>(std::max(0, ZVFontManager::m_nStrokeFont));
    for (std::size_t i = first; i < ZVFontManager::m_FontList.size(); ++i)
        names << QString::fromStdString(ZVFontManager::m_FontList[i]);
    return names;
}

// Empty when no catalog is loaded or it lacks the id.
QString CatalogText(unsigned id) {
    const ZVLanguageCatalog* texts = ZVRes::Current();
    const std::optional<std::string> text = texts ? texts->Find(id) : std::nullopt;
    return text ? QString::fromStdString(*text) : QString();
}

// The catalog keeps no trailing blank: the prefix gets one before the font's name.
QString PrefixText(unsigned id) {
    QString prefix = CatalogText(id);
    // An empty text stays empty, so a missing catalog entry does not indent the font's name.
    if (!prefix.isEmpty() && !prefix.back().isSpace()) prefix += QLatin1Char(' ');
    return prefix;
}

int ScrollBarWidth() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// A toolbar picker's part: its size in the toolbar and the command its choices send.
void SetUpToolbarPicker(ZVAttrCombo& combo, unsigned id, int width, int minimumWidth, int dropDownHeight) {
    combo.setProperty("zvCommandId", id);
    combo.SetToolbarSize(width, minimumWidth, dropDownHeight);
    // activated is sent for the user's choices only, so setting the index from code gives no
    // command. The combo is also the context object, which ends the connection before the captured
    // reference can dangle.
    QObject::connect(&combo, &QComboBox::activated, &combo, [&combo, id](int position) {
        // Font choices carry the name along with the position; the other pickers send an empty
        // string.
        const bool fontPicker = id == ZVAttributeBar::kDimensionFont || id == ZVAttributeBar::kNoteFont;
        ZVAttributeBar::Choose(id, position,
                               fontPicker ? combo.itemText(position).toStdString() : std::string());
    });
}

}  // namespace

// ---- the owner-drawn combo

ZVAttrCombo::ZVAttrCombo(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new ZVAttrComboDelegate(*this));
}

int ZVAttrCombo::ItemHeight() const {
    // Two pixels above and below the text, but at least 18: a 13 pixel font gives 17 and is raised
    // to 18, a 16 pixel font gives 20.
    return std::max(QFontMetrics(font()).height() + 4, 18);
}

void ZVAttrCombo::SetToolbarSize(int width, int minimumWidth, int dropDownHeight) {
    // Stored before resize, since sizeHint and minimumSizeHint answer from these members when a
    // toolbar lays out the combo.
    width_ = width;
    minimumWidth_ = minimumWidth;
    setMinimumWidth(minimumWidth);
    resize(width, sizeHint().height());
    // Turns a height in pixels into whole rows: 400 / 18 gives 22. At least one row is kept for a
    // height smaller than a row.
    setMaxVisibleItems(std::max(1, dropDownHeight / ItemHeight()));
}

void ZVAttrCombo::SetDroppedWidth(int width) {
    // Widens only the open list; the combo itself keeps its size.
    view()->setMinimumWidth(width);
}

QSize ZVAttrCombo::sizeHint() const {
    QSize size = QComboBox::sizeHint();
    // Only a positive width_ replaces Qt's own hint, which would otherwise follow the item texts.
    if (width_ > 0) size.setWidth(width_);
    return size;
}

QSize ZVAttrCombo::minimumSizeHint() const {
    QSize size = QComboBox::minimumSizeHint();
    if (minimumWidth_ > 0) size.setWidth(minimumWidth_);
    return size;
}

void ZVAttrCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style is to draw just the frame and the arrow, so the option gets no text or icon;
    // DrawItem paints the contents afterwards.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The position is -1 when nothing is selected, so each DrawItem has to cope with it.
    DrawItem(painter, field, currentIndex(), !isEnabled(), hasFocus(), true);
}

// Replaces all rows and selects the first, or none for an empty list. A caller that wants no
// choice must reset the index afterwards.
void ZVAttrCombo::Fill(const QStringList& texts) {
    clear();
    addItems(texts);
    setCurrentIndex(texts.isEmpty() ? -1 : 0);
}

// ---- dialog pickers

void ZVArrowheadCombo::Init() {
    Fill(Numbers({0, 1, 2, 3, 4, 5, 6, 7, 8}));
}
void ZVArrowheadCombo::DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                                bool) const {
    // Rows are translated to arrowhead types by ArrowheadTypeAt, so a row number must not be used
    // as the type directly.
    DrawArrowheadItem(painter, cell, ArrowheadTypeAt(position), disabled, focus);
}

void ZVLeaderCombo::Init() {
    // Labels count from 1, while the painter gets the position from 0: the row labelled 3 is drawn
    // as position 2.
    Fill(Numbers({1, 2, 3, 4, 5, 6, 7, 8}));
}
void ZVLeaderCombo::DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                             bool) const {
    DrawLeaderItem(painter, cell, position, disabled, focus);
}

void ZVWitnessCombo::Init() {
    Fill(Numbers({1, 2, 3, 4}));
}
void ZVWitnessCombo::DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                              bool) const {
    DrawWitnessItem(painter, cell, position, disabled, focus);
}

void ZVLTypeCombo::Init() {
    Fill(Numbers({1, 2, 3, 4}));
}
void ZVLTypeCombo::DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                            bool) const {
    DrawStyleItem(painter, cell, position, disabled, focus, false, this);
}

void ZVLWidthCombo::Init() {
    // Row i stands for 2 * i + 1, so row 3 is 7; the painter is still given the row, not this
    // number.
    Fill(Numbers({1, 3, 5, 7, 9, 11, 13, 15}));
}
void ZVLWidthCombo::DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                             bool) const {
    DrawWidthItem(painter, cell, position, disabled, focus, false, this);
}

ZVFontCombo::ZVFontCombo(bool strokeFonts, QWidget* parent)
    : ZVAttrCombo(parent), strokeFonts_(strokeFonts) {}

// Refills the list and selects `name`, or nothing if it is not there. `width` may be null;
// otherwise it receives the width of the open list, which is applied too.
void ZVFontCombo::Init(const QString& name, int* width) {
    Fill(FontNames(strokeFonts_));
    // The last font of that exact name in the whole list; a stroke font is not there without them.
    const std::string wanted = name.toStdString();
    int found = -1;
    for (std::size_t i = 0; i < ZVFontManager::m_FontList.size(); ++i)
        if (ZVFontManager::m_FontList[i] == wanted) found = static_cast<int>(i);
    // Converts a position in the whole list to a row. With 3 stroke fonts, font 5 becomes row 2,
    // while stroke font 1 becomes -2 and so ends as no selection below.
    if (found >= 0 && !strokeFonts_) found -= ZVFontManager::m_nStrokeFont;
    setCurrentIndex(found >= 0 && found < count() ? found : -1);
    if (width) {
        *width = ItemsWidth() + ScrollBarWidth();
        SetDroppedWidth(*width);
    }
}

// Measures each row in the font it is drawn with and adds the width of a 0 plus 2 pixels as
// margin: 80 + 7 + 2 = 89. An empty list gives 0.
int ZVFontCombo::ItemsWidth() const {
    int widest = 0;
    for (int position = 0; position < count(); ++position) {
        const QFontMetrics metrics(DrawFontItemFont(position, strokeFonts_));
        const int w = metrics.horizontalAdvance(itemText(position)) +
                      metrics.horizontalAdvance(QStringLiteral("0")) + 2;
        widest = std::max(widest, w);
    }
    return widest;
}

void ZVFontCombo::DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                           bool) const {
    DrawFontItem(painter, cell, position, disabled, focus, QString(), strokeFonts_);
}

// ---- toolbar pickers

ZVLeaderTBCombo::ZVLeaderTBCombo(unsigned id, QWidget* toolbar) : ZVLeaderCombo(toolbar) {
    Init();
    SetUpToolbarPicker(*this, id, 80, 40, 400);
}

ZVWitnessTBCombo::ZVWitnessTBCombo(unsigned id, QWidget* toolbar) : ZVWitnessCombo(toolbar) {
    Init();
    SetUpToolbarPicker(*this, id, 80, 40, 200);
}

ZVLTypeTBCombo::ZVLTypeTBCombo(unsigned id, QWidget* toolbar) : ZVLTypeCombo(toolbar) {
    Init();
    SetUpToolbarPicker(*this, id, 80, 40, 200);
}

ZVLWidthTBCombo::ZVLWidthTBCombo(unsigned id, QWidget* toolbar) : ZVLWidthCombo(toolbar) {
    Init();
    SetUpToolbarPicker(*this, id, 80, 40, 400);
}

ZVPenCombo::ZVPenCombo(unsigned id, QWidget* toolbar) : ZVAttrCombo(toolbar) {
    // Comes first because the row height, and with it the number of visible rows, depends on the
    // font.
    setFont(ZVInterfaceFonts::fontCommon());
    Fill(Numbers({1, 2, 3, 4, 5, 6, 7, 8}));
    SetUpToolbarPicker(*this, id, 45, 45, 300);
}

void ZVPenCombo::DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                          bool) const {
    DrawPenItem(painter, cell, position, disabled, focus, this);
}

ZVFontTBCombo::ZVFontTBCombo(unsigned id, QWidget* toolbar) : ZVFontCombo(true, toolbar) {
    // Any other id leaves the prefix empty, and the closed field then shows the font's name alone.
    if (id == ZVAttributeBar::kDimensionFont) prefix_ = PrefixText(kDimensionFontText);
    if (id == ZVAttributeBar::kNoteFont) prefix_ = PrefixText(kNoteFontText);
    Fill(FontNames(true));
    // Fill has selected the first font; this takes it back, so the picker starts without a choice.
    setCurrentIndex(-1);
    // Needs the filled list. The prefix is not counted, as the rows are drawn without it.
    SetDroppedWidth(ItemsWidth() + ScrollBarWidth());
    SetUpToolbarPicker(*this, id, 80, 40, 400);
}

void ZVFontTBCombo::DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                             bool selectionField) const {
    // The closed field tells which font setting it shows by its prefix; the rows of the list carry
    // bare names.
    DrawFontItem(painter, cell, position, disabled, focus, selectionField ? prefix_ : QString(), true);
}

// Stores one maker function per command id; no picker is built until a maker is called. Each new
// picker is a child of the bar passed in, which then owns it.
void RegisterAttributePickers() {
    using ZVAttributeBar::kDimensionFont, ZVAttributeBar::kLeader, ZVAttributeBar::kLineStyle,
        ZVAttributeBar::kLineWidth, ZVAttributeBar::kNoteFont, ZVAttributeBar::kPen, ZVAttributeBar::kWitness;
    ZVToolbarButtonClass::Register(kPen, [](unsigned id, QWidget* bar) { return new ZVPenCombo(id, bar); });
    ZVToolbarButtonClass::Register(kLineStyle,
                                   [](unsigned id, QWidget* bar) { return new ZVLTypeTBCombo(id, bar); });
    ZVToolbarButtonClass::Register(kLineWidth,
                                   [](unsigned id, QWidget* bar) { return new ZVLWidthTBCombo(id, bar); });
    ZVToolbarButtonClass::Register(kLeader,
                                   [](unsigned id, QWidget* bar) { return new ZVLeaderTBCombo(id, bar); });
    ZVToolbarButtonClass::Register(kWitness,
                                   [](unsigned id, QWidget* bar) { return new ZVWitnessTBCombo(id, bar); });
    // Both font commands share one class; the id given to the maker selects the prefix and is sent
    // with the choice.
    for (unsigned font : {kDimensionFont, kNoteFont})
        ZVToolbarButtonClass::Register(font,
                                       [](unsigned id, QWidget* bar) { return new ZVFontTBCombo(id, bar); });
}
