/*
 * Puts a polyline, a NURBS curve and a cubic spline on edit pages that show one point at a time,
 * with temporary markers in the model for the points. Each page binds its fields to a page model:
 * leaving a field reads the fields into the model, applies the model to the live curve, then shows
 * and redraws what the model holds. The interactive steps hand the given position to the model and
 * ask StayOn whether the page goes on; when it says no they return at once, because the sheet is
 * ending. Markers exist only after LoadModel has run with a document, so the drawing code tests
 * for them.
 */
#include "dialog/modify/ZVModPointListPages.h"

#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMatrix.h"
#include "create/geometry/ZVSplineCommands.h"
#include "dialog/framework/ZVTempEnable.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "select/ZVPrompts.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <typeindex>

namespace {

constexpr unsigned kPickPrompt = 10536;
constexpr unsigned kDragPickPrompt = 4212, kDragPlacePrompt = 4275;
constexpr unsigned kStartTangentPrompt = 10327, kEndTangentPrompt = 10328;
constexpr unsigned long kDragPickMask = 8191, kDragPlaceMask = 4607;
constexpr int kNormal = 1, kCurrent = 2;     // marker styles
constexpr unsigned char kPolygonStyle = 67;  // the control polygon: line style 67, colour 1
constexpr int kPolygonColour = 1;
constexpr unsigned long kDefaultColour = 0xFFFFFFFFul;

// Null when there is no main frame or when its window is not a QWidget.
QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}

// Appends a row to the grid. Numbers run from 1, so callers subtract 1 to index a point, and a
// count of 0 still gives the valid range 1 to 1.
QSpinBox* AddNumberSpin(QWidget* page, QGridLayout* grid, int count) {
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Number"), page), row, 0);
    auto* spin = new QSpinBox(page);
    spin->setObjectName(QStringLiteral("number"));
    spin->setRange(1, count < 1 ? 1 : count);
    grid->addWidget(spin, row, 1);
    return spin;
}

// Markers for `points`, the one at `current` (0-based) standing out.
void MarkAll(ZVTempMarkerArray& markers, const std::vector<ZVCoord>& points, int current) {
    markers.Clear();
    // Marker i belongs to point i. The Choose methods rely on that order when they restyle marker
    // current - 1.
    for (std::size_t i = 0; i < points.size(); ++i)
        markers.Push(points[i], static_cast<int>(i) == current ? kCurrent : kNormal, kDefaultColour);
}

// Connects the editingFinished of the fields named in `names` (x, y and z of each) to `action`.
template <class Page, class Action>
void OnLeave(Page* page, std::initializer_list<const char*> names, Action action) {
    // The empty suffix catches plain number fields. "vertex" finds its three coordinate fields,
    // while "weight" finds only itself, since Field returns null for names that do not exist.
    for (const char* name : names)
        for (const char* axis : {".x", ".y", ".z", ""})
            if (QLineEdit* edit = page->Field(QString(name) + axis))
                QObject::connect(edit, &QLineEdit::editingFinished, page, action);
}

}  // namespace

// ---- polyline

ZVModPolylinePage::ZVModPolylinePage(ZVPolyline& polyline)
    : ZVModPage("Polyline"), model_(polyline), number_(nullptr), closed_(nullptr), filled_(nullptr) {
    SetEntity(polyline);
    // Loaded before the controls are built, because the spin control takes its range from Count().
    model_.Load();
    number_ = AddNumberSpin(this, Grid(), model_.Count());
    // The fields are bound to the model's own member, so ReadFields writes straight into model_
    // and ShowModel reads from it.
    AddPoint("vertex", "Vertex", model_.vertex);
    const int row = Grid()->rowCount();
    closed_ = new QCheckBox(QStringLiteral("Closed"), this);
    closed_->setObjectName(QStringLiteral("closed"));
    filled_ = new QCheckBox(QStringLiteral("Filled"), this);
    filled_->setObjectName(QStringLiteral("filled"));
    Grid()->addWidget(closed_, row, 1);
    Grid()->addWidget(filled_, row, 2);
    AddButton(QStringLiteral("pick"), QStringLiteral("Pick"), [this] { PickVertex(); });
    AddMoveButton(
        [this](const ZVCoord& displacement) {
            model_.Moved(displacement);
            Refresh();
        },
        true);

    // Connected after the control has its range, so that building the page does not call Choose.
    connect(number_, &QSpinBox::valueChanged, this, [this](int n) { Choose(n); });
    OnLeave(this, {"vertex"}, [this] { Leave(); });
    // The signal is clicked, not toggled: setChecked in LoadModel does not emit it, so loading the
    // page never applies anything to the polyline.
    connect(closed_, &QCheckBox::clicked, this, [this] { Leave(); });
    connect(filled_, &QCheckBox::clicked, this, [this] { Leave(); });
}

// Defined here, where ZVTempMarkerArray is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
ZVModPolylinePage::~ZVModPolylinePage() = default;

void ZVModPolylinePage::LoadModel() {
    model_.Load();
    // Both setRange and setValue can emit valueChanged, which would run Choose in the middle of
    // the load.
    const QSignalBlocker block(number_);
    number_->setRange(1, model_.Count() < 1 ? 1 : model_.Count());
    number_->setValue(model_.current);
    closed_->setChecked(model_.closed);
    filled_->setChecked(model_.filled);
    if (ZVPartDoc* doc = Document()) {
        // Replaces the marker of an earlier load. The array holds exactly one marker, which is
        // what Refresh tests for before it moves marker 0.
        marker_ = std::make_unique<ZVTempMarkerArray>(doc);
        marker_->Push(model_.vertex, kCurrent, kDefaultColour);
    }
    Refresh();
}

bool ZVModPolylinePage::ApplyModel() {
    // The check boxes are not among the bound fields, so ReadFields does not cover them and they
    // are copied here before each apply.
    model_.closed = closed_->isChecked();
    model_.filled = filled_->isChecked();
    return model_.Apply();
}

void ZVModPolylinePage::Choose(int number) {
    // Only the number is taken: what was typed into the coordinates before is dropped.
    model_.SetCurrent(number);
    ShowModel();
    Refresh();
}

// A field with junk makes ReadFields fail with no value changed; nothing is applied then, and
// ShowModel puts the model's values back over the typed text. The result of the apply is not
// needed, as the fields show what the model holds afterwards in either case.
void ZVModPolylinePage::Leave() {
    if (ReadFields()) (void)ApplyModel();
    ShowModel();
    Refresh();
}

void ZVModPolylinePage::Refresh() {
    // Copied first, so that FilledEnabled is asked of a model that agrees with the box on the
    // page.
    model_.closed = closed_->isChecked();
    filled_->setEnabled(model_.FilledEnabled());
    if (marker_ && marker_->Count() == 1) {
        marker_->MoveMarker(0, model_.vertex);
        if (ZVPartDoc* doc = Document()) doc->UpdateAllViews();
    }
}

// The entity is looked up again by its handle and may be gone; the step then ends the way an
// escape does.
void ZVModPolylinePage::PickVertex() {
    auto* polyline = dynamic_cast<ZVPolyline*>(Entity());
    if (!polyline) return (void)StayOn(EvEscape);
    // What was typed counts first, as when the field is left for the button.
    if (ReadFields()) (void)ApplyModel();
    ZVCoord position = model_.vertex;
    int event = 0;
    {
        // The model counts vertices from 1 and the animation from 0, so vertex 3 is passed as 2.
        // The block destroys the animation before the model takes the position.
        ModPolylineAnim anim(*polyline, model_.current - 1);
        event = PickPosition(position, &anim, kPickPrompt);
    }
    // For any other event the position is not taken, so the model keeps its vertex.
    if (event == 0) (void)model_.Pick(position);
    if (!StayOn(event)) return;
    ShowModel();
    Refresh();
}

// ---- NURBS curve

ZVModNURBSPage::ZVModNURBSPage(ZVNURBSpline& curve) : ZVModPage("NURBS"), model_(curve), number_(nullptr) {
    SetEntity(curve);
    model_.Load();
    number_ = AddNumberSpin(this, Grid(), model_.Count());
    AddPoint("point", "Control point", model_.point);
    AddNumber("weight", "Weight", model_.weight);
    AddButton(QStringLiteral("pick"), QStringLiteral("Pick"), [this] { PickPoint(); });
    AddButton(
        QStringLiteral("drag"), QStringLiteral("Drag control points"), [this] { Drag(); }, true);
    AddMoveButton(
        [this](const ZVCoord& displacement) {
            // The points stay as they are in the curve's coordinates; their places follow its matrix.
            model_.Moved(displacement);
            // Selected again under the same number, so that the current point is taken afresh
            // after the move and before the redraw.
            model_.SetCurrent(model_.current);
            Rebuild();
        },
        true);

    connect(number_, &QSpinBox::valueChanged, this, [this](int n) { Choose(n); });
    // A new coordinate moves a marker and a corner of the polygon, so both are rebuilt; a new
    // weight leaves every control point in place and needs no redraw of them.
    OnLeave(this, {"point"}, [this] { Leave(true); });
    OnLeave(this, {"weight"}, [this] { Leave(false); });
}

ZVModNURBSPage::~ZVModNURBSPage() = default;

// Also empty until LoadModel has created the temporary polyline.
std::vector<ZVCoord> ZVModNURBSPage::Polygon() const {
    return polygon_ ? polygon_->GetPolyCoord() : std::vector<ZVCoord>{};
}

void ZVModNURBSPage::LoadModel() {
    model_.Load();
    {
        // Keeps Choose from running before the markers and the polygon of this load exist.
        const QSignalBlocker block(number_);
        number_->setRange(1, model_.Count() < 1 ? 1 : model_.Count());
        number_->setValue(model_.current);
    }
    if (ZVPartDoc* doc = Document()) {
        markers_ = std::make_unique<ZVTempMarkerArray>(doc);
        polygon_ = std::make_unique<ZVTempPolyline>(doc);
    }
    // Comes last: it draws into the two objects made above and returns without drawing when either
    // is missing.
    Rebuild();
}

void ZVModNURBSPage::Rebuild() {
    ZVPartDoc* doc = Document();
    if (!doc || !markers_ || !polygon_) return;
    // Markers and polygon are drawn from the same list, so they cannot disagree. The current
    // number becomes a 0-based index; with current at 0 it would be -1 and no marker would stand
    // out.
    const std::vector<ZVCoord> points = model_.WorldPolygon();
    MarkAll(*markers_, points, model_.current - 1);
    polygon_->DrawPolyline(doc, points, kPolygonStyle, kPolygonColour, 1);
    doc->UpdateAllViews();
}

bool ZVModNURBSPage::ApplyModel() {
    return model_.Apply();
}

void ZVModNURBSPage::Choose(int number) {
    // The old marker is set back before SetCurrent overwrites the number it is found by. Going
    // from point 2 to point 5 restyles marker 1, then marker 4; no point has moved, so a full
    // rebuild is not needed.
    if (markers_ && model_.current >= 1) markers_->ChangeMarker(kNormal, kDefaultColour, model_.current - 1);
    model_.SetCurrent(number);
    ShowModel();
    if (markers_) markers_->ChangeMarker(kCurrent, kDefaultColour, model_.current - 1);
    if (ZVPartDoc* doc = Document()) doc->UpdateAllViews();
}

// Same course as on the polyline page; `moved` tells whether control points may have changed place
// and the drawing must follow.
void ZVModNURBSPage::Leave(bool moved) {
    if (ReadFields()) (void)ApplyModel();
    ShowModel();
    if (moved) Rebuild();
}

void ZVModNURBSPage::PickPoint() {
    auto* curve = dynamic_cast<ZVNURBSpline*>(Entity());
    if (!curve) return (void)StayOn(EvEscape);
    // Typed values count before the pick, so the start position and the polygon below already
    // include them.
    if (ReadFields()) (void)ApplyModel();
    ZVCoord position = model_.World(model_.current - 1);
    int event = 0;
    {
        // Declared before the animation, which holds its address, so that it is destroyed after
        // it.
        std::vector<ZVCoord> moving = model_.WorldPolygon();
        ModNURBSplineAnim anim(*curve, model_.current - 1, &moving);
        // Redraws the control polygon with the points the animation reports, so it follows the
        // cursor together with the curve.
        anim.polygonMoved = [this](const std::vector<ZVCoord>& points) {
            if (!polygon_) return;
            polygon_->SetPolyCoord(points);
            polygon_->RefreshDisplay(true);
        };
        event = PickPosition(position, &anim, kPickPrompt);
    }
    // Back up keeps the page open, so the live curve has to be put back here. The other endings
    // close the sheet with Cancel, which takes back the whole edit.
    if (event == 0)
        (void)model_.Pick(position);
    else if (event == EvBackup)
        model_.Restore();  // the curve as the page holds it
    if (!StayOn(event)) return;
    ShowModel();
    Rebuild();
}

// Alternates between two inputs, a pick near a control point and its new place, until the mode
// ends. `ending` stays 0 after accept, so the page goes on; otherwise it holds the event that
// StayOn has to judge.
void ZVModNURBSPage::Drag() {
    ZVPartDoc* doc = Document();
    auto* curve = dynamic_cast<ZVNURBSpline*>(Entity());
    if (!doc || !curve) return (void)StayOn(EvEscape);
    int ending = 0;
    {
        // One object spans the whole loop rather than one per point, and it is gone before StayOn
        // deals with the sheet.
        ZVTempEnable aside(MainWindow(), window());
        const std::string pickText = ZVWinApp::LoadString(kDragPickPrompt);
        const std::string placeText = ZVWinApp::LoadString(kDragPlacePrompt);
        for (;;) {
            // 1: near which control point, with the main frame's cursor input (accept ends the mode).
            double x = 0, y = 0, z = 0;
            const int picked = ZVPrompts::GetInput(pickText.c_str(), x, y, z, nullptr, 0, false, 0, 0.0, 0,
                                                   nullptr, kDragPickMask);
            if (picked == EvAccept) break;
            // At this prompt back up ends the mode as well, together with the events up to
            // EvDeactivate. What is left other than 0 just asks again.
            if (picked >= EvBackup && picked <= EvDeactivate) {
                ending = picked;
                break;
            }
            if (picked != 0) continue;
            // The entity can disappear while input runs. `curve` was fetched once at the top, so
            // this test must come before the animation uses it.
            if (!Entity()) {
                ending = EvEscape;
                break;
            }
            const ZVCoord near(x, y, z);
            ZVMainFrameCore* frame = ZVMainFrameCore::Get();
            ZVPartView* view = frame ? frame->GetLastView() : nullptr;
            // 2: the nearest as the view shows them.
            ZVMatrix display;
            if (view) view->GetDisplayMatrix(display);
            const int index = model_.Nearest(near, view ? &display : nullptr);
            // No control point was found, so the user is asked for another pick.
            if (index < 0) continue;
            // 3: its new place, the point following the cursor.
            ZVCoord place = model_.World(index);
            // A reference to the shared value, so GetPos works on the remembered method itself.
            // StartMethod is called for its effect on that value, before the input begins, and its
            // result is not needed.
            int& method = RememberedMethod(kDragMethod);
            (void)StartMethod(kDragMethod);
            int placed = 0;
            {
                std::vector<ZVCoord> moving = model_.WorldPolygon();
                ModNURBSplineAnim anim(*curve, index, &moving);
                anim.polygonMoved = [this](const std::vector<ZVCoord>& points) {
                    if (!polygon_) return;
                    polygon_->SetPolyCoord(points);
                    polygon_->RefreshDisplay(true);
                };
                placed = doc->GetPos(placeText.c_str(), method, place, nullptr, &anim, 0, nullptr, 0, nullptr,
                                     kDragPlaceMask);
            }
            // This range starts at EvEscape, not at EvBackup as above: backing up while placing
            // gives up this one point, not the mode.
            if (placed >= EvEscape && placed <= EvDeactivate) {
                ending = placed;
                break;
            }
            if (!Entity()) {
                ending = EvEscape;
                break;
            }
            // Events 10 and 11 count as back up. Whatever else reaches this test, 0 included,
            // moves the control point to `place`.
            if (placed == EvBackup || placed == 10 || placed == 11) {
                model_.Restore();  // the point stays where it was
            } else {
                (void)model_.MoveControl(index, place);
            }
            // Redrawn from the model after either outcome, which replaces the polygon the
            // animation last drew.
            Rebuild();
        }
    }
    // Only back up at the first prompt arrives here with EvBackup; the one while placing was
    // settled inside the loop.
    if (ending == EvBackup) model_.Restore();
    if (!StayOn(ending)) return;
    // The current point may be one of those dragged, so it is selected again before the fields
    // show it.
    model_.SetCurrent(model_.current);
    ShowModel();
    Rebuild();
}

// ---- cubic spline

ZVModSplinePage::ZVModSplinePage(ZVSpline& spline)
    : ZVModPage("Spline"), model_(spline), number_(nullptr), make3D_(nullptr), message_(new QLabel(this)) {
    SetEntity(spline);
    model_.Load();
    number_ = AddNumberSpin(this, Grid(), model_.Count());
    AddPoint("node", "Node", model_.node);
    AddPoint("startTangent", "Start tangent", model_.startTangent);
    AddPoint("endTangent", "End tangent", model_.endTangent);
    AddButton(QStringLiteral("pick"), QStringLiteral("Pick node"), [this] { Pick(0); });
    AddButton(
        QStringLiteral("pickStart"), QStringLiteral("Pick start"), [this] { Pick(1); }, true);
    AddButton(
        QStringLiteral("pickEnd"), QStringLiteral("Pick end"), [this] { Pick(2); }, true);
    AddButton(QStringLiteral("askStart"), QStringLiteral("Start tangent..."), [this] { AskTangent(1); });
    AddButton(
        QStringLiteral("askEnd"), QStringLiteral("End tangent..."), [this] { AskTangent(2); }, true);
    // The model becomes 3D first, then Leave applies it to the spline. EnableZ runs after that, so
    // the z fields follow the state the model ends up with.
    make3D_ = AddButton(QStringLiteral("make3D"), QStringLiteral("Make 3D"), [this] {
        model_.Make3D();
        Leave(false);
        EnableZ();
    });
    AddMoveButton(
        [this](const ZVCoord& displacement) {
            model_.Moved(displacement);
            Rebuild();
        },
        true);
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    // Placed on a new row below the buttons and spread over four columns, so that a long message
    // can wrap.
    Grid()->addWidget(message_, Grid()->rowCount(), 0, 1, 4);

    connect(number_, &QSpinBox::valueChanged, this, [this](int n) { Choose(n); });
    // Only a node has a marker, so leaving a tangent field asks for no rebuild.
    OnLeave(this, {"node"}, [this] { Leave(true); });
    OnLeave(this, {"startTangent", "endTangent"}, [this] { Leave(false); });
}

ZVModSplinePage::~ZVModSplinePage() = default;

void ZVModSplinePage::LoadModel() {
    model_.Load();
    {
        const QSignalBlocker block(number_);
        number_->setRange(1, model_.Count() < 1 ? 1 : model_.Count());
        number_->setValue(model_.current);
    }
    if (ZVPartDoc* doc = Document()) markers_ = std::make_unique<ZVTempMarkerArray>(doc);
    // Needs the loaded is3D flag, so it must follow Load.
    EnableZ();
    Rebuild();
}

// While the spline is flat its z fields are locked and the button offers to make it 3D; once it is
// 3D this is reversed.
void ZVModSplinePage::EnableZ() {
    make3D_->setEnabled(!model_.is3D);
    for (const char* name : {"node.z", "startTangent.z", "endTangent.z"})
        if (QLineEdit* edit = Field(name)) edit->setEnabled(model_.is3D);
}

void ZVModSplinePage::Rebuild() {
    ZVPartDoc* doc = Document();
    if (!doc || !markers_) return;
    std::vector<ZVCoord> points;
    // World takes a 0-based index, and pushing the nodes in order keeps marker and node numbers in
    // step.
    for (int i = 0; i < model_.Count(); ++i) points.push_back(model_.World(i));
    MarkAll(*markers_, points, model_.current - 1);
    doc->UpdateAllViews();
}

bool ZVModSplinePage::ApplyModel() {
    // The result is held back until the label is updated, so the message follows every attempt,
    // accepted or refused.
    const bool taken = model_.Apply();
    ShowMessage();
    return taken;
}

void ZVModSplinePage::ShowMessage() {
    // The model's message only decides whether anything is shown; the text itself comes from the
    // string resources.
    if (model_.message.empty()) {
        message_->clear();
        return;
    }
    message_->setText(QString::fromStdString(ZVWinApp::LoadString(11049)));
}

void ZVModSplinePage::Choose(int number) {
    // Must precede SetCurrent, since the marker to set back is found by the old number.
    if (markers_ && model_.current >= 1) markers_->ChangeMarker(kNormal, kDefaultColour, model_.current - 1);
    model_.SetCurrent(number);
    ShowModel();
    if (markers_) markers_->ChangeMarker(kCurrent, kDefaultColour, model_.current - 1);
    if (ZVPartDoc* doc = Document()) doc->UpdateAllViews();
}

void ZVModSplinePage::Leave(bool node) {
    if (ReadFields() && !ApplyModel()) {
        // Refused: the fields show what the spline still is.
        model_.SetCurrent(model_.current);
    }
    // Runs on all paths: after junk it brings back the unchanged values, after a refusal those
    // selected again above.
    ShowModel();
    if (node) Rebuild();
}

void ZVModSplinePage::Pick(int mode) {
    auto* spline = dynamic_cast<ZVSpline*>(Entity());
    if (!spline) return (void)StayOn(EvEscape);
    if (ReadFields()) (void)ApplyModel();
    // The marker stands where the picked point is now: the node, or the tangent's end.
    ZVCoord position = mode == 0 ? model_.World(model_.current - 1) : ZVCoord();
    // A tangent is held as a vector from its end node in the spline's own coordinates. With a
    // first node at (10,0,0) and a start tangent of (0,5,0) the marker goes to (10,5,0), which
    // ToWorld then takes into the model's space. The node case needs no such step, as World
    // already gives a world point.
    if (mode != 0) {
        const ZVCoord& from = mode == 1 ? model_.nodes.front() : model_.nodes.back();
        position = from + (mode == 1 ? model_.startTangent : model_.endTangent);
        spline->ToWorld(position);
    }
    int event = 0;
    {
        // The animation gets the page's model as well as the spline, which is why an input that
        // was broken off needs the step after the block.
        ModSplineAnim anim(*spline, model_, mode);
        event = PickPosition(position, &anim, kPickPrompt);
    }
    if (event == 0) (void)model_.Pick(mode, position);
    // Done for each nonzero ending and ahead of StayOn, so the spline is restored even when the
    // sheet is about to end.
    if (event != 0) (void)model_.Apply();  // what the animation moved goes back to the page's values
    if (!StayOn(event)) return;
    // Pick and Apply were called on the model directly, past ApplyModel, so the label has to be
    // updated here.
    ShowMessage();
    ShowModel();
    Rebuild();
}

void ZVModSplinePage::AskTangent(int mode) {
    ZVPartDoc* doc = Document();
    auto* spline = dynamic_cast<ZVSpline*>(Entity());
    if (!doc || !spline) return (void)StayOn(EvEscape);
    bool given = false;
    ZVCoord vector;
    int event = 0;
    {
        ZVTempEnable aside(MainWindow(), window());
        // Refers to the shared value, so the method used for one tangent is on hand for the next,
        // on whichever page asks.
        int& method = RememberedMethod(kTangentMethod);
        (void)StartMethod(kTangentMethod);
        event = GetSplineEndVector(ZVWinApp::LoadString(mode == 1 ? kStartTangentPrompt : kEndTangentPrompt),
                                   model_.is3D, given, vector, method, *doc);
    }
    if (event == 0) {
        // The vector as the spline's own coordinates see it.
        ZVCoord origin, tip = vector;
        // A direction must not pick up the offset of the spline's coordinates, so origin and tip
        // are both converted and subtracted. If the spline's origin lies at world (100,0,0)
        // without rotation, (0,5,0) gives tip (-100,5,0) and origin (-100,0,0), and the difference
        // is (0,5,0) again.
        spline->FromWorld(origin);
        spline->FromWorld(tip);
        if (!model_.SetTangent(mode, tip - origin, given)) ShowMessage();
    }
    if (!StayOn(event)) return;
    // The nodes have not moved, so the markers stay as they are and only the fields are shown
    // again.
    ShowModel();
}

// Ties each curve class to a function that builds its page. A maker receives the entity by its
// base type, casts it back and returns null if the class does not fit.
void ZVModPointListPages::Register() {
    ZVEntityEditSheet::SetPageMaker(typeid(ZVPolyline), [](ZVEntity& entity) -> ZVEntityEditSheet::Page {
        auto* e = dynamic_cast<ZVPolyline*>(&entity);
        return e ? ZVEntityEditSheet::Page(new ZVModPolylinePage(*e)) : nullptr;
    });
    ZVEntityEditSheet::SetPageMaker(typeid(ZVNURBSpline), [](ZVEntity& entity) -> ZVEntityEditSheet::Page {
        auto* e = dynamic_cast<ZVNURBSpline*>(&entity);
        return e ? ZVEntityEditSheet::Page(new ZVModNURBSPage(*e)) : nullptr;
    });
    ZVEntityEditSheet::SetPageMaker(typeid(ZVSpline), [](ZVEntity& entity) -> ZVEntityEditSheet::Page {
        auto* e = dynamic_cast<ZVSpline*>(&entity);
        return e ? ZVEntityEditSheet::Page(new ZVModSplinePage(*e)) : nullptr;
    });
}
