/*
 * Builds five pages of dimension settings: representation, dual dimension, general text, leader
 * and witness lines, and dimension text. Each BuildControls() runs after the model is loaded and
 * ties controls to getters and setters of its model, mostly through the Add methods of
 * ZVDetailPage. Controls without such a method are registered with AddControl(), and their
 * handlers call Changed() themselves. Values go through the model and not from control to control,
 * so a new number format reaches the rounding list by way of the next refresh. Mixed or unset
 * values appear as nothing selected or as empty text.
 */
#include "dialog/detailing/dimensions/ZVDetailPages.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/controls/ZVAttrControls.h"
#include "dialog/controls/ZVDrawItem.h"
#include "dialog/controls/ZVHistoryCombo.h"
#include "dialog/detailing/common/ZVCalcLeave.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVStickySheet.h"
#include "display/ZVBasicAttrib.h"
#include "entities/object/ZVEntity.h"
#include "entities/settings/ZVDetailSettings.h"
#include "select/ZVCalcText.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using DS = ZVDetailSettings;

// Texts of a language text split at "|"; only text ended by a bar counts.
QStringList Split(unsigned id) {
    const QString text = QString::fromStdString(ZVWinApp::LoadString(id));
    // The text "a|b|" splits into a, b and an empty part, and the last is dropped; "a|b" loses its
    // b, and a text without a bar gives an empty list.
    QStringList out = text.split(QLatin1Char('|'));
    if (!out.isEmpty()) out.removeLast();  // after the last bar
    return out;
}

// The unit names of the units lists: the names of the language text's "|label|name" pairs, the
// first six (the lengths), then the custom unit.
QStringList UnitNames() {
    const QStringList parts = QString::fromStdString(ZVWinApp::LoadString(851)).split(QLatin1Char('|'));
    QStringList names;
    // Split at the bars, "|IN|inch|mm|millimetre|" gives an empty part 0, then label and name in
    // turn, so the names stand at 2, 4 and so on. Stopping at six names leaves entry 6 for the
    // custom unit.
    for (int i = 2; i < parts.size() && names.size() < 6; i += 2) names << parts[i];
    names << QStringLiteral("Custom");
    return names;
}

QStringList ToQt(const std::vector<std::string>& texts) {
    QStringList out;
    for (const std::string& t : texts) out << QString::fromStdString(t);
    return out;
}

// Makes a picker, calls its Init() and adds its row. It isn't registered with the page here: the
// caller still has to give it an id and a show function, or refreshes pass it by.
template <class Picker>
Picker* AddPicker(ZVDetailPage& page, QFormLayout* group, const QString& label) {
    auto* picker = new Picker(&page);
    picker->Init();
    group->addRow(label, picker);
    return picker;
}

// A picture of an alignment: a box with the anchor marked where the text hangs from it.
QIcon AlignIcon(int h, int v) {
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.drawRect(3, 3, 15, 15);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    // h and v run from 0 to 2. The box starts at 3 and is 15 wide, so the centre falls at 3, 10 or
    // 18 (1 * 15 / 2 is 7 in whole numbers); with a radius of 3 the mark reaches from 0 to 21 and
    // just fits the picture of 22.
    painter.drawEllipse(QPoint(3 + h * 15 / 2 + (h == 2 ? 0 : 0), 3 + v * 15 / 2), 3, 3);
    return QIcon(picture);
}

}  // namespace

// ---- representation

DimRepresentPage::DimRepresentPage(DimRepresentPageModel& model, QWidget* parent)
    : ZVDetailPage(QStringLiteral("Represent"), model, parent), m_(model) {}

void DimRepresentPage::BuildControls() {
    using M = DimRepresentPageModel;
    // Two columns, so that the page fits a small screen: linear values at the left, angles and
    // tolerances at the right.
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    Column()->addLayout(columns);
    QFormLayout* linear = Group(QStringLiteral("Linear"), left);
    AddList(linear, M::kUnits, QStringLiteral("Units"), UnitNames(), [this] { return m_.UnitsEntry(); },
            [this](int i) { m_.SetUnitsEntry(i); });
    AddNumber(linear, M::kFactor, QStringLiteral("Scale"), [this] { return m_.Factor(); },
              [this](double v) { m_.SetFactor(v); });
    // The same id registers the box and tells ClickCheck() which value was clicked, so the two
    // must agree. The model may settle on another state than the clicked one, and the refresh then
    // shows that.
    AddCheck(linear, M::kLabelDisplay, QStringLiteral("Show unit label"), [this] { return m_.LabelDisplay(); },
             [this](TriState s) { m_.ClickCheck(M::kLabelDisplay, s); });
    AddEditList(linear, M::kLabel, QStringLiteral("Label"), [this] { return ToQt(m_.Labels()); },
                [this] { return m_.Label(); }, [this](const std::string& t) { m_.SetLabel(t); });
    // The byte markers for mixed and not set aren't list positions, so they become -1 and nothing
    // is selected; other values are the position itself, with 1 and 2 for the two kinds of
    // fraction that the rounding list below tests.
    AddList(linear, M::kLinearMode, QStringLiteral("Format"),
            {QStringLiteral("Decimal"), QStringLiteral("Fractional"), QStringLiteral("Stacked fraction")},
            [this] { return DS::kByteNotSet == m_.LinearMode() || DS::kByteMixed == m_.LinearMode() ? -1 : m_.LinearMode(); },
            [this](int i) { m_.SetLinearMode(static_cast<std::uint8_t>(i)); });
    auto* rounding = AddList(linear, M::kLinearRounding, QStringLiteral("Rounding"), Split(852),
                             [this] { return m_.LinearRoundingEntry(); },
                             [this](int i) { m_.SetLinearRoundingEntry(i); });
    // Second registration for the same id: the control stays the same, and this function runs
    // after the one from AddList(). The roundings offered depend on the number format, so the
    // entries are refilled from text 853 for modes 1 and 2, otherwise from 852. clear() drops the
    // selection, hence the index is set again last. Changing the format from 0 to 1 thus swaps the
    // list at the refresh that Changed() runs.
    AddControl(M::kLinearRounding, rounding, [this, rounding] {
        rounding->clear();
        rounding->addItems(Split(m_.LinearMode() == 1 || m_.LinearMode() == 2 ? 853 : 852));
        rounding->setCurrentIndex(m_.LinearRoundingEntry());
    });
    AddCheck(linear, M::kLinearLeadZero, QStringLiteral("Show leading zero"),
             [this] { return m_.LinearLeadZero(); }, [this](TriState s) { m_.ClickCheck(M::kLinearLeadZero, s); });
    AddCheck(linear, M::kLinearTrailZero, QStringLiteral("Show trailing zeros"),
             [this] { return m_.LinearTrailZero(); }, [this](TriState s) { m_.ClickCheck(M::kLinearTrailZero, s); });
    // The signs offered come from the model at each refresh, and both markers show as empty text.
    // What SetDecimalPointText() answers is ignored, since Changed() runs afterwards in any case
    // and shows the sign the model holds.
    AddEditList(
        linear, M::kDecimalPoint, QStringLiteral("Decimal point"),
        [this] {
            QStringList items;
            for (char c : m_.DecimalPoints()) items << QString(QLatin1Char(c));
            return items;
        },
        [this] { return DS::kCharMixed == m_.DecimalPoint() || DS::kCharNotSet == m_.DecimalPoint() ? std::string()
                                                                                                       : std::string(1, m_.DecimalPoint()); },
        [this](const std::string& t) { (void)m_.SetDecimalPointText(t); });

    left->addStretch(1);

    QFormLayout* angular = Group(QStringLiteral("Angular"), right);
    AddList(angular, M::kAngularMode, QStringLiteral("Format"),
            {QStringLiteral("Degrees"), QStringLiteral("Degrees, minutes"), QStringLiteral("Degrees, minutes, seconds"),
             QStringLiteral("Radians"), QStringLiteral("Grads")},
            [this] { return m_.AngularModeEntry(); }, [this](int i) { m_.SetAngularModeEntry(i); });
    AddList(angular, M::kAngularRounding, QStringLiteral("Rounding"), Split(852),
            [this] { return DS::kByteNotSet == m_.AngularRounding() || DS::kByteMixed == m_.AngularRounding() ? -1 : m_.AngularRounding(); },
            [this](int i) { m_.SetAngularRounding(i); });
    AddCheck(angular, M::kAngularLeadZero, QStringLiteral("Show leading zero"),
             [this] { return m_.AngularLeadZero(); }, [this](TriState s) { m_.ClickCheck(M::kAngularLeadZero, s); });
    AddCheck(angular, M::kAngularTrailZero, QStringLiteral("Show trailing zeros"),
             [this] { return m_.AngularTrailZero(); }, [this](TriState s) { m_.ClickCheck(M::kAngularTrailZero, s); });

    QFormLayout* tolerance = Group(QStringLiteral("Tolerances"), right);
    const QStringList modes{QStringLiteral("None"),  QStringLiteral("Basic"),       QStringLiteral("Plus and minus"),
                            QStringLiteral("Equal"), QStringLiteral("Limits"),      QStringLiteral("Single limit")};
    // Turns both byte markers into -1, for no selection, and widens any other value to int. The
    // getters capture it by value, as they run long after BuildControls() has returned.
    auto byteEntry = [](std::uint8_t v) { return v == DS::kByteNotSet || v == DS::kByteMixed ? -1 : int{v}; };
    AddList(tolerance, M::kLinearTolMode, QStringLiteral("Linear"), modes,
            [this, byteEntry] { return byteEntry(m_.LinearTolMode()); }, [this](int i) { m_.SetLinearTolMode(i); });
    // The tolerance fields remember the last eight values typed, without completing what is typed.
    auto toleranceList = [this](QFormLayout* group, int id, const QString& label, const char* history,
                                std::function<double()> get) {
        // One helper serves four fields: the id tells SetTolerance() which value is meant, and
        // history names the list that SaveHistories() stores. 8 and 7 are the full and drop of
        // ShowText(): when the list holds eight entries, the one at position 7, the last, makes
        // room.
        ZVHistoryCombo* list = AddHistoryList(
            group, id, label, QString::fromLatin1(history), 8, 7,
            [get] { return QString::fromStdString(M::ToleranceText(get())); },
            [this, id](ZVHistoryCombo& field) {
                // A typed text that is no entry gets its leading zero; the calculator then reads it.
                std::string text = field.currentText().toStdString();
                if (field.findText(field.currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                    text = M::NormaliseToleranceText(text);
                // An empty field doesn't reach the calculator, and the model gets kUndefined.
                // Accepted text is shown again as ToleranceText() writes its value, so two ways of
                // typing one number end up as the same entry. On a refusal the model isn't
                // touched.
                double value = ZVCalcField::kUndefined;
                if (!ZVCalcTrim(text).empty()) {
                    if (!ZVCalcLeaveField(text, value, 6)) return false;
                    field.ShowText(QString::fromStdString(M::ToleranceText(value)), 8, 7);
                }
                m_.SetTolerance(id, value);
                return true;
            });
        // AddHistoryList() has already read the history, before the limit of eight was set; it is
        // read again here under the limit.
        list->SetMaxEntries(8);
        list->SetAutoComplete(false);
        list->LoadHistory(QString::fromLatin1(history), false);
    };
    // Each of the four fields has its own history name, so an upper tolerance doesn't turn up
    // among the lower ones. Another name here would leave the stored entries of that field unread.
    toleranceList(tolerance, M::kLinearUpper, QStringLiteral("Upper"), "DetailLinUpTol", [this] { return m_.LinearUpper(); });
    toleranceList(tolerance, M::kLinearLower, QStringLiteral("Lower"), "DetailLinLowTol", [this] { return m_.LinearLower(); });
    AddCheck(tolerance, M::kLinearZeroRep, QStringLiteral("Zero as 0"), [this] { return m_.LinearZeroRep(); },
             [this](TriState s) { m_.ClickCheck(M::kLinearZeroRep, s); });
    AddList(tolerance, M::kAngularTolMode, QStringLiteral("Angular"), modes,
            [this, byteEntry] { return byteEntry(m_.AngularTolMode()); }, [this](int i) { m_.SetAngularTolMode(i); });
    toleranceList(tolerance, M::kAngularUpper, QStringLiteral("Upper"), "DetailAngUpTol", [this] { return m_.AngularUpper(); });
    toleranceList(tolerance, M::kAngularLower, QStringLiteral("Lower"), "DetailAngLowTol", [this] { return m_.AngularLower(); });
    AddCheck(tolerance, M::kAngularZeroRep, QStringLiteral("Zero as 0"), [this] { return m_.AngularZeroRep(); },
             [this](TriState s) { m_.ClickCheck(M::kAngularZeroRep, s); });
    AddNumber(tolerance, M::kTolScale, QStringLiteral("Text scale"), [this] { return m_.TolScale(); },
              [this](double v) { m_.SetTolScale(v); });
    right->addStretch(1);
}

// ---- dual dimension

DimDualPage::DimDualPage(DimDualPageModel& model, QWidget* parent)
    : ZVDetailPage(QStringLiteral("Dual"), model, parent), m_(model) {}

void DimDualPage::BuildControls() {
    using M = DimDualPageModel;
    QFormLayout* g = Group(QStringLiteral("Dual dimension"));
    AddCheck(g, M::kDisplay, QStringLiteral("Show dual dimension"), [this] { return m_.Display(); },
             [this](TriState s) { m_.ClickCheck(M::kDisplay, s); });
    AddList(g, M::kMode, QStringLiteral("Format"),
            {QStringLiteral("Decimal"), QStringLiteral("Fractional"), QStringLiteral("Stacked fraction")},
            [this] { return m_.Mode() <= 2 ? int{m_.Mode()} : -1; },
            [this](int i) { m_.SetMode(static_cast<std::uint8_t>(i)); });
    AddList(g, M::kUnits, QStringLiteral("Units"), UnitNames(), [this] { return m_.UnitsEntry(); },
            [this](int i) { m_.SetUnitsEntry(i); });
    AddNumber(g, M::kFactor, QStringLiteral("Factor"), [this] { return m_.Factor(); },
              [this](double v) { m_.SetFactor(v); });
    AddCheck(g, M::kLabelDisplay, QStringLiteral("Show label"), [this] { return m_.LabelDisplay(); },
             [this](TriState s) { m_.ClickCheck(M::kLabelDisplay, s); });
    AddEditList(g, M::kLabel, QStringLiteral("Label"), [this] { return ToQt(m_.Labels()); },
                [this] { return m_.Label(); }, [this](const std::string& t) { m_.SetLabel(t); });
    AddCheck(g, M::kLeadZero, QStringLiteral("Show leading zero"), [this] { return m_.LeadZero(); },
             [this](TriState s) { m_.ClickCheck(M::kLeadZero, s); });
    AddCheck(g, M::kTrailZero, QStringLiteral("Show trailing zeros"), [this] { return m_.TrailZero(); },
             [this](TriState s) { m_.ClickCheck(M::kTrailZero, s); });
    AddList(g, M::kPlacement, QStringLiteral("Placement"), {QStringLiteral("Beside"), QStringLiteral("Below")},
            [this] { return m_.Placement() <= 1 ? int{m_.Placement()} : -1; },
            [this](int i) { m_.SetPlacement(static_cast<std::uint8_t>(i)); });
    auto* rounding = AddList(g, M::kRounding, QStringLiteral("Rounding"), Split(852),
                             [this] { return m_.RoundingEntry(); }, [this](int i) { m_.SetRoundingEntry(i); });
    // Runs after the show function from AddList() and refills the list for the current format, as
    // on the representation page; here Fractional() tells which of the two texts applies. The
    // index is set last because clear() loses it.
    AddControl(M::kRounding, rounding, [this, rounding] {
        rounding->clear();
        rounding->addItems(Split(m_.Fractional() ? 853 : 852));
        rounding->setCurrentIndex(m_.RoundingEntry());
    });
    AddEditList(
        g, M::kDecimalPoint, QStringLiteral("Decimal point"), [] { return QStringList{".", ","}; },
        [this] { return m_.DecimalPoint() == DS::kCharMixed || m_.DecimalPoint() == DS::kCharNotSet
                            ? std::string() : std::string(1, m_.DecimalPoint()); },
        [this](const std::string& t) {
            // Takes only text of one byte: "," is set, while an empty field, ".." or a letter
            // outside ASCII, which is at least two bytes in UTF-8, leaves the model alone. The
            // refresh after it puts the model's sign back into the field.
            if (t.size() == 1) m_.SetDecimalPoint(t[0]);
        });
}

// ---- general

DimGeneralPage::DimGeneralPage(DimGeneralPageModel& model, QWidget* parent)
    : ZVDetailPage(QStringLiteral("General"), model, parent), m_(model) {}

// Adds nine buttons, rows for v and columns for h, with ids read as ids[v][h], while AlignIcon()
// takes h first. The buttons aren't tied to each other in Qt: each one asks the model whether its
// own id is the pressed one, so the model alone decides which is down, and none is when it names
// no id of this table.
void DimGeneralPage::AddAlignButtons(QFormLayout* group, bool dimension) {
    auto* grid = new QGridLayout;
    const auto& ids = dimension ? DimGeneralPageModel::kDimAlignButtons : DimGeneralPageModel::kNoteAlignButtons;
    for (int v = 0; v < 3; ++v) {
        for (int h = 0; h < 3; ++h) {
            auto* button = new QToolButton(this);
            const int id = ids[v][h];
            button->setCheckable(true);
            button->setIcon(AlignIcon(h, v));
            grid->addWidget(button, v, h);
            AddControl(id, button, [this, button, id, dimension] {
                button->setChecked(m_.PressedAlignButton(dimension) == id);
            });
            // A checkable button has already flipped itself when clicked arrives. Changed() sets
            // all nine again, so clicking the button that is down can't leave it up unless the
            // model says so.
            connect(button, &QToolButton::clicked, this, [this, id] {
                if (Refreshing()) return;
                m_.ClickAlignButton(id);
                Changed();
            });
        }
    }
    group->addRow(QStringLiteral("Alignment"), grid);
}

void DimGeneralPage::BuildControls() {
    using M = DimGeneralPageModel;
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    Column()->addLayout(columns);
    // These helpers live only while the page is built. The handlers they create outlive them, so
    // those capture ids, flags and widgets by value.
    auto number = [this](QFormLayout* g, int id, const char* label) {
        AddNumber(g, id, QString::fromLatin1(label), [this, id] { return m_.Number(id); },
                  [this, id](double v) { m_.SetNumber(id, v); });
    };
    // field picks the member of the text group and dimension picks the group, both read afresh at
    // each show. The click goes by id alone, so id and field have to name the same value: a wrong
    // pairing would show one value and change another.
    auto check = [this](QFormLayout* g, int id, const char* label, TriState M::Group::*field, bool dimension) {
        AddCheck(g, id, QString::fromLatin1(label),
                 [this, field, dimension] { return (dimension ? m_.DimText() : m_.NoteText()).*field; },
                 [this, id](TriState s) { m_.ClickCheck(id, s); });
    };
    auto font = [this](QFormLayout* g, int id, bool dimension) {
        auto* fonts = new ZVFontCombo(true, this);
        g->addRow(QStringLiteral("Font"), fonts);
        AddControl(id, fonts, [this, fonts, dimension] {
            fonts->Init(QString::fromStdString((dimension ? m_.DimText() : m_.NoteText()).font));
        });
        // This combo isn't made by an Add method, so its handler has to test Refreshing() and call
        // Changed() itself; without Changed() the page would stay unmarked and the other controls
        // out of date.
        connect(fonts, &QComboBox::activated, this, [this, fonts, dimension](int) {
            if (Refreshing()) return;
            m_.SetFont(dimension, fonts->currentText().toStdString());
            Changed();
        });
    };
    auto justify = [this](QFormLayout* g, const int ids[3], bool dimension) {
        auto* row = new QHBoxLayout;
        const char* names[] = {"Left", "Centre", "Right"};
        for (int i = 0; i < 3; ++i) {
            auto* radio = new QRadioButton(QString::fromLatin1(names[i]), this);
            // The radio buttons of this page share it as their parent, and Qt would make them one
            // exclusive group: choosing a justification for notes would clear the one for
            // dimensions. With the grouping off, the show functions see to it that just the button
            // matching justify is checked, or none when it is not 0, 1 or 2.
            radio->setAutoExclusive(false);
            row->addWidget(radio);
            const int id = ids[i];
            AddControl(id, radio, [this, radio, i, dimension] {
                radio->setChecked((dimension ? m_.DimText() : m_.NoteText()).justify == i);
            });
            connect(radio, &QRadioButton::clicked, this, [this, id] {
                if (Refreshing()) return;
                m_.ClickJustify(id);
                Changed();
            });
        }
        g->addRow(QStringLiteral("Justification"), row);
    };

    QFormLayout* dim = Group(QStringLiteral("Dimension text"), left);
    font(dim, M::kDimFont, true);
    number(dim, M::kDimHeight, "Height");
    number(dim, M::kDimAspect, "Aspect");
    number(dim, M::kDimSpacing, "Line spacing %");
    number(dim, M::kDimSlant, "Slant");
    check(dim, M::kDimAlign, "Align with dimension", &M::Group::align, true);
    check(dim, M::kDimAutoCenter, "Auto centre", &M::Group::autoCenter, true);
    check(dim, M::kDimFilled, "Filled", &M::Group::filled, true);
    check(dim, M::kDimMirror, "Mirrored", &M::Group::mirror, true);
    check(dim, M::kDimStrike, "Strike-through", &M::Group::strike, true);
    check(dim, M::kDimUnderline, "Underlined", &M::Group::underline, true);
    AddList(dim, M::kStandard, QStringLiteral("Standard"),
            {QStringLiteral("ANSI"), QStringLiteral("ANSI (1982)"), QStringLiteral("ISO"), QStringLiteral("DIN"),
             QStringLiteral("JIS"), QStringLiteral("BSI")},
            [this] { return m_.DimText().standard <= 5 ? int{m_.DimText().standard} : -1; },
            [this](int i) { m_.SetStandard(i); });
    const int dimJustify[3] = {M::kDimJustifyLeft, M::kDimJustifyCentre, M::kDimJustifyRight};
    justify(dim, dimJustify, true);
    AddAlignButtons(dim, true);

    QFormLayout* note = Group(QStringLiteral("Note text"), right);
    font(note, M::kNoteFont, false);
    number(note, M::kNoteHeight, "Height");
    number(note, M::kNoteAspect, "Aspect");
    number(note, M::kNoteSpacing, "Line spacing %");
    number(note, M::kNoteSlant, "Slant");
    number(note, M::kNoteAngle, "Angle");
    check(note, M::kNoteFilled, "Filled", &M::Group::filled, false);
    check(note, M::kNoteMirror, "Mirrored", &M::Group::mirror, false);
    check(note, M::kNoteStrike, "Strike-through", &M::Group::strike, false);
    check(note, M::kNoteUnderline, "Underlined", &M::Group::underline, false);
    const int noteJustify[3] = {M::kNoteJustifyLeft, M::kNoteJustifyCentre, M::kNoteJustifyRight};
    justify(note, noteJustify, false);
    auto* paths = new QHBoxLayout;
    const struct {
        int id;
        const char* name;
        int path;
    } pathButtons[] = {{M::kPathRight, "Right", 0}, {M::kPathDown, "Down", 2}};
    // The path numbers 0 and 2 are the model's and not positions, so a path of 1 leaves both
    // buttons off. The handlers copy id and path out of this local table, and the exclusive
    // grouping is off for the same reason as for the justification.
    for (const auto& p : pathButtons) {
        auto* radio = new QRadioButton(QString::fromLatin1(p.name), this);
        radio->setAutoExclusive(false);
        paths->addWidget(radio);
        const int id = p.id, path = p.path;
        AddControl(id, radio, [this, radio, path] { radio->setChecked(m_.NoteText().path == path); });
        connect(radio, &QRadioButton::clicked, this, [this, id] {
            if (Refreshing()) return;
            m_.ClickPath(id);
            Changed();
        });
    }
    note->addRow(QStringLiteral("Path"), paths);
    AddAlignButtons(note, false);
}

// ---- leader and witness

DimLeadWitPage::DimLeadWitPage(DimLeadWitPageModel& model, QWidget* parent)
    : ZVDetailPage(QStringLiteral("Leader/Witness"), model, parent), m_(model) {}

void DimLeadWitPage::BuildControls() {
    using M = DimLeadWitPageModel;
    // Registers a combo from AddPicker() and connects it. For arrowheads the list position isn't
    // the model's number: ArrowheadPositionOf() turns a type into a position for showing, and
    // ArrowheadTypeAt() turns a position into a type for storing. The two must undo each other, or
    // a refresh would show another arrowhead than the one chosen. Other pickers use the number
    // itself, and a negative value selects nothing.
    auto picker = [this](QFormLayout* g, QComboBox* combo, int id, std::function<int()> get,
                         std::function<void(int)> set, bool arrowhead) {
        AddControl(id, combo, [combo, get, arrowhead] {
            const int v = get();
            combo->setCurrentIndex(v < 0 ? -1 : arrowhead ? ArrowheadPositionOf(v) : v);
        });
        connect(combo, &QComboBox::activated, this, [this, set, arrowhead](int i) {
            if (Refreshing()) return;
            set(arrowhead ? ArrowheadTypeAt(i) : i);
            Changed();
        });
        (void)g;
    };
    auto colourButton = [this](QFormLayout* g, int id, M::Component part) {
        auto* button = new QToolButton(this);
        button->setText(QStringLiteral("Colour and pen..."));
        g->addRow(button);
        AddControl(id, button, [this, button, part] {
            button->setToolTip(QStringLiteral("Colour %1, pen %2").arg(m_.Colour(part)).arg(m_.Pen(part)));
        });
        connect(button, &QToolButton::clicked, this, [this, part] {
            // A sheet of one attribute page with only the colour and the pen, no Apply.
            static const unsigned kCaptions[] = {10401, 10400, 10402};  // witness, arrow, leader
            // kCaptions is read by part, so its order has to follow the values of M::Component.
            ZVStickySheet sheet(kCaptions[part], "", this);
            auto* page = new ZVAttrPage(0, m_.Document(), "");
            page->Values().styleAllowed = false;
            page->Values().widthAllowed = false;
            page->SetFillShown(false);
            page->SetLevelShown(false);
            ZVBasicAttrib a;
            // The page starts from values in range: a colour above 63 becomes 0, and a pen outside
            // 1 to 8 becomes 1, so pen 0 or 9 opens as 1.
            a.colour = m_.Colour(part) > 63 ? 0 : m_.Colour(part);
            a.pen = m_.Pen(part) < 1 || m_.Pen(part) > 8 ? 1 : m_.Pen(part);
            sheet.AddPage(page, page->Caption());
            // Set up first, so that the page shows the component's values, not its own start.
            page->InitOnce();
            page->SetAttribs(a);
            if (page->Controls() != nullptr) page->Controls()->Show(page->Values());
            // Cancelling returns before the model is touched, and the settings page isn't marked
            // as modified.
            if (sheet.exec() != QDialog::Accepted) return;
            if (page->Controls() != nullptr) page->Controls()->Read(page->Values());
            page->GetAttribs(a);
            // An attribute left unset in the page keeps what the component has, so a new colour
            // can be given without changing the pen.
            m_.SetComponentAttrib(part, a.colour == ZVBasicAttrib::kUnset ? m_.Colour(part) : a.colour,
                                  a.pen == ZVBasicAttrib::kUnset ? m_.Pen(part) : a.pen);
            Changed();
        });
    };

    QFormLayout* witness = Group(QStringLiteral("Witness lines"));
    auto* w = AddPicker<ZVWitnessCombo>(*this, witness, QStringLiteral("Style"));
    picker(witness, w, M::kWitness, [this] { return m_.Witness(); }, [this](int i) { m_.SetWitness(i); }, false);
    AddNumber(witness, M::kWitnessGap, QStringLiteral("Gap %"), [this] { return M::Percent(m_.WitnessGap()); },
              [this](double v) { m_.SetWitnessGapPercent(v); });
    colourButton(witness, M::kWitnessAttrib, M::kWitnessPart);

    QFormLayout* arrows = Group(QStringLiteral("Arrows"));
    AddList(arrows, M::kArrowDirection, QStringLiteral("Direction"),
            {QStringLiteral("Inside"), QStringLiteral("Outside"), QStringLiteral("Automatic"),
             QStringLiteral("Reverse")},
            [this] { return m_.ArrowDirection(); }, [this](int i) { m_.SetArrowDirection(i); });
    auto* first = AddPicker<ZVArrowheadCombo>(*this, arrows, QStringLiteral("First arrowhead"));
    picker(arrows, first, M::kFirstArrow, [this] { return m_.FirstArrow(); }, [this](int i) { m_.SetFirstArrow(i); },
           true);
    auto* second = AddPicker<ZVArrowheadCombo>(*this, arrows, QStringLiteral("Second arrowhead"));
    picker(arrows, second, M::kSecondArrow, [this] { return m_.SecondArrow(); },
           [this](int i) { m_.SetSecondArrow(i); }, true);
    AddNumber(arrows, M::kArrowGap, QStringLiteral("Gap %"), [this] { return M::Percent(m_.ArrowGap()); },
              [this](double v) { m_.SetArrowGapPercent(v); });
    colourButton(arrows, M::kArrowAttrib, M::kArrowPart);

    QFormLayout* leaders = Group(QStringLiteral("Leaders"));
    auto* l = AddPicker<ZVLeaderCombo>(*this, leaders, QStringLiteral("Style"));
    picker(leaders, l, M::kLeader, [this] { return m_.Leader(); }, [this](int i) { m_.SetLeader(i); }, false);
    auto* distances = new QHBoxLayout;
    const struct {
        int id;
        const char* name;
        int option;
    } radios[] = {{M::kDistanceFirst, "Fraction", 0}, {M::kDistanceSecond, "Distance", 1}};
    for (const auto& r : radios) {
        auto* radio = new QRadioButton(QString::fromLatin1(r.name), this);
        // Not exclusive, so that both can be off when DistanceOption() is neither 0 nor 1; Qt
        // doesn't let code uncheck the checked button of an exclusive group.
        radio->setAutoExclusive(false);
        distances->addWidget(radio);
        const int option = r.option;
        AddControl(r.id, radio, [this, radio, option] { radio->setChecked(m_.DistanceOption() == option); });
        connect(radio, &QRadioButton::clicked, this, [this, option] {
            if (Refreshing()) return;
            m_.SetDistanceOption(option);
            Changed();
        });
    }
    leaders->addRow(QStringLiteral("Leader distance"), distances);
    AddNumber(leaders, M::kDistance, QStringLiteral("Distance"), [this] { return m_.Distance(); },
              [this](double v) { m_.SetDistance(v); });
    colourButton(leaders, M::kLeaderAttrib, M::kLeaderPart);
    QFormLayout* components = Group(QStringLiteral("Components"));
    AddCheck(components, M::kComponents, QStringLiteral("Own colours and pens"), [this] { return m_.Components(); },
             [this](TriState s) { m_.ClickComponents(s); });
}

// ---- dimension text

DimTextPage::DimTextPage(DimTextPageModel& model, QWidget* parent)
    : ZVDetailPage(QStringLiteral("Text"), model, parent), m_(model) {}

void DimTextPage::BuildControls() {
    using M = DimTextPageModel;
    QFormLayout* g = Group(QStringLiteral("Dimension text"));
    // Prefix and suffix remember what was typed, trailing blanks and all (a prefix may end in a
    // space). A prefix shown on loading that is new to a full list takes the eighth entry's place.
    auto* prefix = AddHistoryList(
        g, M::kPrefix, QStringLiteral("Prefix"), QStringLiteral("DetailPrefix"), 10, 7,
        [this] { return QString::fromStdString(m_.ShownPrefix()); },
        [this](ZVHistoryCombo& list) {
            // Answers true whatever was typed, empty text too, so this field doesn't hold the
            // focus back. The suffix works the same way.
            m_.SetPrefixText(list.currentText().toStdString());
            return true;
        });
    auto* suffix = AddHistoryList(
        g, M::kSuffix, QStringLiteral("Suffix"), QStringLiteral("DetailSuffix"), 10, -1,
        [this] { return QString::fromStdString(m_.ShownSuffix()); },
        [this](ZVHistoryCombo& list) {
            m_.SetSuffixText(list.currentText().toStdString());
            return true;
        });
    for (ZVHistoryCombo* list : {prefix, suffix}) list->SetKeepTrailingBlanks(true);
    QStringList modifiers;
    // Entries "0" to "16": the position is the modifier itself, and a value above 16 selects
    // nothing.
    for (int i = 0; i <= 16; ++i) modifiers << QString::number(i);
    AddList(g, M::kModifier, QStringLiteral("Modifier"), modifiers,
            [this] { return m_.Modifier() <= 16 ? int{m_.Modifier()} : -1; }, [this](int i) { m_.SetModifier(i); });
    AddCheck(g, M::kUserText, QStringLiteral("Text instead of the value"), [this] { return m_.UserText(); },
             [this](TriState s) { m_.ClickUserText(s); });
    auto* body = AddText(g, M::kBody, QStringLiteral("Text"), [this] { return m_.ShownBody(); },
                         [this](const std::string& t) { m_.SetBodyText(t); });
    AddCheck(g, M::kSupplied, QStringLiteral("Supplied value"), [this] { return m_.Supplied(); },
             [this](TriState s) { m_.ClickSupplied(s); });
    AddNumber(g, M::kSuppliedValue, QStringLiteral("Value"), [this] { return m_.SuppliedValue(); },
              [this](double v) { m_.SetSuppliedValue(v); });
    // The measured value is for showing only. Its setter does nothing, so a number typed here is
    // replaced by the measured one when Changed() refreshes the page.
    AddNumber(g, M::kMeasuredValue, QStringLiteral("Measured"), [this] { return m_.MeasuredValue(); },
              [](double) {});

    // The symbol menu puts its code into the text field that last had the focus.
    auto* symbols = new QToolButton(this);
    symbols->setText(QStringLiteral("Symbols"));
    symbols->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(symbols);
    for (int id = M::kFirstSymbol; id <= M::kLastSymbol; ++id) {
        menu->addAction(QString::fromLatin1(M::SymbolCode(id)), this, [this, id] {
            m_.InsertSymbol(id);
            Changed();
        });
    }
    symbols->setMenu(menu);
    g->addRow(symbols);
    // Without a show function the button has no value to refresh, but its id still lets Refresh()
    // enable or disable it.
    AddControl(M::kSymbolMenu, symbols, nullptr);
    // Prefix, suffix and body get a second handler for editingFinished. Qt calls handlers in the
    // order they were connected, so the one from AddHistoryList() or AddText() has stored the
    // typed text before LeaveField() runs. This one has no test for a change: LeaveField() hears
    // of the leaving even when nothing was typed, and Refresh() is called instead of Changed(), so
    // that leaving a field doesn't by itself mark the page.
    for (auto [control, id] : {std::pair<QWidget*, int>{prefix, M::kPrefix}, {suffix, M::kSuffix}, {body, M::kBody}}) {
        QLineEdit* edit = qobject_cast<QComboBox*>(control) ? qobject_cast<QComboBox*>(control)->lineEdit()
                                                            : qobject_cast<QLineEdit*>(control);
        const int field = id;
        connect(edit, &QLineEdit::editingFinished, this, [this, field] {
            m_.LeaveField(field);
            Refresh();
        });
    }
    // Rows are shown or hidden here while the page is built, whereas enabling is renewed at each
    // refresh. IsVisible() can be asked because OnInitDialog() loads the model first, and the loop
    // has to follow the Add calls, since Control() gives null for an id not yet registered.
    for (int id : {M::kUserText, M::kBody, M::kSupplied, M::kSuppliedValue, M::kMeasuredValue})
        g->setRowVisible(Control(id), m_.IsVisible(id));
}
