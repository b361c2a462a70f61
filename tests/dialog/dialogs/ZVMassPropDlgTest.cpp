// The mass properties: the total of the solids, spreading a total density, modelling the centroid
// and the principal axes, printing the report to a text file, and the dialog that binds them to its
// fields.
#include "dialog/dialogs/ZVMassPropDlg.h"

#include "base/ZVNumText.h"
#include "dialog/framework/ZVFileDialog.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "macro/ZVMLInterpreter.h"
#include "services/ZVMessageBoxes.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <memory>
#include <vector>

namespace {

namespace R = ZVMassPropRules;

// A box of the given sides with one corner at `corner`, measured as the modeller would.
ZVMassProperties Box(const char* name, ZVCoord corner, double a, double b, double c, double density = 1.0) {
    ZVMassProperties r;
    r.name = name;
    r.hasArea = r.hasPrincipalAxes = r.hasVolume = true;
    r.density = density;
    r.volume = a * b * c;
    // A side of 0 gives a flat sheet: 2 x 3 x 0 has volume 0 and area 2 * (6 + 0 + 0) = 12, as
    // both faces count.
    r.area = 2 * (a * b + b * c + a * c);
    r.centroid = ZVCoord(corner.x() + a / 2, corner.y() + b / 2, corner.z() + c / 2);
    // The tensor about the world origin: the box's own about its centroid, moved by parallel axes.
    const double v = r.volume, x = r.centroid.x(), y = r.centroid.y(), z = r.centroid.z();
    // The order is xx, yy, zz, then the products xy, yz, xz, weighted by volume and not by mass. A
    // box along the axes has no products about its own centroid, so only the shift term is left in
    // them. For a unit cube with its corner at (1, 0, 0) the centroid is (1.5, 0.5, 0.5), so xx is
    // 2/12 + 0.5 and the xy product is 0.75.
    r.moments = {v * (b * b + c * c) / 12 + v * (y * y + z * z), v * (a * a + c * c) / 12 + v * (x * x + z * z),
                 v * (a * a + b * b) / 12 + v * (x * x + y * y), v * x * y, v * y * z, v * x * z};
    // Lengths 2, 3 and 1 on purpose: a test that models the axes can then tell a unit line from a
    // copied vector. The axes and the moments 1, 2, 3 are the same for every box and are not
    // worked out from its sides.
    r.principalAxes = {ZVCoord(2, 0, 0), ZVCoord(0, 0, 3), ZVCoord(0, -1, 0)};
    r.principalMoments = ZVCoord(1, 2, 3);
    r.accuracy = 0.001;
    r.angularVelocity = ZVCoord(0, 0, 2);
    // These two come last because they work from the fields set above: a 1 x 2 x 1 box of density
    // 3 gets mass 6 here, and its area mass follows from its area in the same way.
    r.OnChangeDensity();
    r.OnChangeAreaDensity();
    return r;
}

// A record with nothing but a name, to be put last in the vector, which is where the rules under
// test look for the total and fill it in.
ZVMassProperties Total() {
    ZVMassProperties t;
    t.name = "Total";
    return t;
}

void ExpectSameValues(const ZVMassProperties::Values& a, const ZVMassProperties::Values& b) {
    // The tolerance grows with the expected value: 1e-9 for an expected 0, about 1e-3 for an
    // expected million.
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-9 * (1 + std::fabs(b[i]))) << "value " << i;
}

TEST(ZVMassPropRules, TheTotalOfOneSolidIsTheSolid) {
    // By hand: volume 48, mass 48 * 7.5 = 360, area 2 * (8 + 24 + 12) = 88 and centroid (2, 4, 6).
    // The corner is off the origin, so the values about the origin and those about the centroid
    // differ.
    std::vector<ZVMassProperties> records = {Box("A", ZVCoord(1, 2, 3), 2, 4, 6, 7.5), Total()};
    records[1].angularVelocity = records[0].angularVelocity;  // the total spins as the solid does
    R::RecomputeTotalMass(records);
    const ZVMassProperties &solid = records[0], &total = records[1];
    EXPECT_DOUBLE_EQ(total.volume, solid.volume);
    EXPECT_DOUBLE_EQ(total.mass, solid.mass);
    EXPECT_DOUBLE_EQ(total.area, solid.area);
    EXPECT_DOUBLE_EQ(total.density, 7.5);
    EXPECT_DOUBLE_EQ(total.areaDensity, 1.0);
    for (unsigned k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(total.centroid[k], solid.centroid[k]);
    ExpectSameValues(total.aboutCentroid, solid.aboutCentroid);
    ExpectSameValues(total.aboutOrigin, solid.aboutOrigin);
    EXPECT_EQ(total.accuracy, solid.accuracy);
}

TEST(ZVMassPropRules, TwoSolidsAddAboutTheirCommonCentroid) {
    // Two unit cubes side by side are one 2x1x1 box.
    std::vector<ZVMassProperties> records = {Box("A", ZVCoord(0, 0, 0), 1, 1, 1),
                                             Box("B", ZVCoord(1, 0, 0), 1, 1, 1), Total()};
    // Box gives every solid 0.001, so this makes the two differ; the total must take the smaller
    // number.
    records[1].accuracy = 0.0001;
    // Box spins each solid at (0, 0, 2). The total needs the same spin, or its values could not
    // match those of the single 2 x 1 x 1 box.
    records[2].angularVelocity = ZVCoord(0, 0, 2);
    R::RecomputeTotalMass(records);
    // Checked about z through the common centroid: each cube has 1/6 of its own plus 0.25 for
    // lying 0.5 away, so 5/6 for both, and the whole box has 2 * (4 + 1) / 12 = 5/6.
    const ZVMassProperties whole = Box("AB", ZVCoord(0, 0, 0), 2, 1, 1);
    EXPECT_DOUBLE_EQ(records[2].centroid.x(), 1.0);
    ExpectSameValues(records[2].aboutCentroid, whole.aboutCentroid);
    EXPECT_EQ(records[2].accuracy, 0.0001) << "the least accurate solid's";

    // No volume: density 1, centroid at the origin, nothing divided by zero.
    std::vector<ZVMassProperties> empty = {Box("Flat", ZVCoord(5, 5, 5), 1, 1, 0), Total()};
    R::RecomputeTotalMass(empty);
    EXPECT_EQ(empty[1].density, 1.0);
    EXPECT_EQ(empty[1].centroid.x(), 0.0);
    EXPECT_TRUE(std::isfinite(empty[1].aboutCentroid[1]));
}

TEST(ZVMassPropRules, SpreadingADensityTakesAYes) {
    std::vector<ZVMassProperties> records = {Box("A", ZVCoord(0, 0, 0), 1, 1, 1, 2.0),
                                             Box("B", ZVCoord(3, 0, 0), 1, 2, 1, 3.0), Total()};
    // Gives the total a mass of 2 + 6 = 8 over a volume of 3. The density of 10 set next stands
    // for a value typed over that result.
    R::RecomputeTotalMass(records);
    records[2].density = 10.0;
    // The question is passed in as a function, so the rule can be tested without a message box. An
    // answer of no returns false and leaves the solids as they were.
    EXPECT_FALSE(R::SpreadDensity(records, [] { return false; }));
    EXPECT_EQ(records[0].density, 2.0);
    EXPECT_EQ(records[1].mass, 6.0);
    EXPECT_EQ(records[2].density, 10.0) << "the total keeps the typed value";

    EXPECT_TRUE(R::SpreadDensity(records, [] { return true; }));
    EXPECT_EQ(records[0].density, 10.0);
    EXPECT_EQ(records[1].mass, 20.0);
    // After a yes the solids are changed first and the total is summed again from them: 10 * 1 +
    // 10 * 2 = 30, and 30 over a volume of 3 gives back the density of 10.
    EXPECT_EQ(records[2].mass, 30.0);
    EXPECT_DOUBLE_EQ(records[2].density, 10.0);

    records[2].areaDensity = 0.5;
    EXPECT_TRUE(R::SpreadAreaDensity(records, [] { return true; }));
    // The areas are 6 and 10, so the area masses are 3 and 5 and the total's is 8.
    EXPECT_EQ(records[1].areaMass, 0.5 * records[1].area);
    EXPECT_EQ(records[2].areaMass, records[0].areaMass + records[1].areaMass);
}

TEST(ZVMassPropRules, ResultTextsFollowTheFlags) {
    struct Case {
        bool area, axes, volume;
        unsigned want;
    };
    // All eight combinations. Given an area but no volume, the axes flag makes no difference.
    // Without an area, having just one of the other two has no text and gives 0, while having
    // neither has a text of its own.
    const Case cases[] = {{true, true, true, 11036},  {true, true, false, 11039},
                          {true, false, true, 11063}, {true, false, false, 11039},
                          {false, true, true, 11038}, {false, true, false, 0},
                          {false, false, true, 0},    {false, false, false, 11037}};
    for (const Case& c : cases) {
        ZVMassProperties r;
        r.hasArea = c.area;
        r.hasPrincipalAxes = c.axes;
        r.hasVolume = c.volume;
        EXPECT_EQ(R::ResultTextId(r), c.want) << c.area << c.axes << c.volume;
    }
}

class ZVMassPropDlgTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        // The dialog's new entities are looked for in `level`, so that has to be the active level.
        ASSERT_EQ(doc.SetActiveLevel(level, nullptr), 0);
        // The tests compare the dialog's title, result text and question word for word, so they
        // need the real catalogue.
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
    }
    void Open(ZVMassPropDlg& dlg) {
        dlg.show();
        dlg.activateWindow();
        // Being exposed is not enough here: Qt moves the keyboard focus between fields only in an
        // active window, and TypeAndLeave relies on that. A failed ASSERT leaves this helper but
        // not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    static void TypeAndLeave(ZVMassPropDlg& dlg, int id, const char* text, int next) {
        dlg.Field(id)->setFocus();
        dlg.Field(id)->setText(QString::fromUtf8(text));
        // The field is read when it loses the focus, not when its text is set, so `next` must be a
        // different field.
        dlg.Field(next)->setFocus();
    }
};

TEST_F(ZVMassPropDlgTest, TheModelCentroidAndAxesAddAPointAndThreeUnitLines) {
    std::vector<ZVMassProperties> records = {Box("Block", ZVCoord(1, 1, 1), 2, 2, 2), Total()};
    ZVMassPropDlg dlg(&doc, records);
    Open(dlg);
    EXPECT_EQ(dlg.Combo()->count(), 2);
    EXPECT_EQ(dlg.Result()->text(), "The solid has a volume, a surface area and principal axes.");
    // The title shows the record's accuracy as a percentage: 0.001 becomes 0.1%.
    EXPECT_EQ(dlg.windowTitle(), "Mass Properties (accuracy 0.1%)");
    EXPECT_EQ(dlg.Field(2017)->text(), "8");
    EXPECT_FALSE(dlg.modelled);

    StartRecording();
    dlg.CentroidButton()->click();
    EXPECT_TRUE(dlg.modelled);
    dlg.AxesButton()->click();
    // Taken before the entities are removed, so the text holds just the statements of the two
    // button clicks.
    const std::string recorded = Recorded();
    const std::vector<ZVEntity*> added = level->entities();
    ASSERT_EQ(added.size(), 4u);
    auto* point = dynamic_cast<ZVPoint*>(added[0]);
    ASSERT_NE(point, nullptr);
    // Each end is the centroid (2, 2, 2) plus the axis divided by its length: (2, 0, 0) / 2 gives
    // (3, 2, 2), (0, 0, 3) / 3 gives (2, 2, 3), and (0, -1, 0) gives (2, 1, 2).
    const ZVCoord want[3] = {ZVCoord(3, 2, 2), ZVCoord(2, 2, 3), ZVCoord(2, 1, 2)};
    for (int i = 0; i < 3; ++i) {
        auto* line = dynamic_cast<ZVLine*>(added[static_cast<std::size_t>(i + 1)]);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->GetStart() == ZVCoord(2, 2, 2));
        for (unsigned k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(line->GetEnd()[k], want[i][k]) << "axis " << i;
    }

    // Each is recorded as its statement, which builds it again on replay.
    SCOPED_TRACE(recorded);
    // `added` is a copy of the level's list, so the loop is not disturbed while the list empties.
    // With the level empty, whatever is found after the replay must have come from the replay.
    for (ZVEntity* e : added) g_forget(e);
    ASSERT_TRUE(level->entities().empty());
    ZVMLInterpreter replay(doc);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason();
    const std::vector<ZVEntity*> again = level->entities();
    ASSERT_EQ(again.size(), 4u);
    auto* centroid = dynamic_cast<ZVPoint*>(again[0]);
    ASSERT_NE(centroid, nullptr);
    // Compared with a tolerance, since these coordinates have been written out as text and read
    // back.
    EXPECT_LT((centroid->GetWorldCoord() - ZVCoord(2, 2, 2)).Magnitude(), 1e-9);
    for (int i = 0; i < 3; ++i) {
        auto* axis = dynamic_cast<ZVLine*>(again[static_cast<std::size_t>(i + 1)]);
        ASSERT_NE(axis, nullptr);
        EXPECT_LT((axis->GetWorldStart() - ZVCoord(2, 2, 2)).Magnitude(), 1e-9);
        EXPECT_LT((axis->GetWorldEnd() - want[i]).Magnitude(), 1e-9) << "axis " << i;
    }
}

TEST_F(ZVMassPropDlgTest, TheTotalSpreadsItsDensityOnlyOnYes) {
    std::vector<ZVMassProperties> records = {Box("A", ZVCoord(0, 0, 0), 1, 1, 1, 2.0),
                                             Box("B", ZVCoord(3, 0, 0), 1, 1, 1, 4.0), Total()};
    // Two unit volumes of density 2 and 4 give mass 6 and density 6 / 2 = 3, the figures the
    // fields must show for the total.
    R::RecomputeTotalMass(records);
    ZVMassPropDlg dlg(&doc, records);
    Open(dlg);
    dlg.Combo()->setCurrentIndex(2);
    EXPECT_EQ(dlg.Shown(), 2);
    EXPECT_EQ(dlg.Field(2014)->text(), "6") << "the total mass";
    EXPECT_EQ(dlg.Field(2013)->text(), "3");

    // The answer is queued before the field is left, because leaving it is what brings up the
    // question.
    host.boxes.QueueAnswer(ZVID::No);
    TypeAndLeave(dlg, 2013, "5", 2018);
    EXPECT_EQ(records[0].density, 2.0);
    // After a No the typed 5 stays in the total's record although no solid has it.
    EXPECT_EQ(records[2].density, 5.0);
    host.boxes.QueueAnswer(ZVID::Yes);
    TypeAndLeave(dlg, 2013, "7", 2018);
    EXPECT_EQ(records[1].density, 7.0);
    EXPECT_EQ(dlg.Field(2014)->text(), "14");
    // One question for each of the two edits. The next count of 3 therefore means that the refused
    // density showed a message as well.
    ASSERT_EQ(host.boxes.Shown().size(), 2u);
    EXPECT_EQ(host.boxes.Shown()[1].text, "Give every selected solid this density?");

    // A density at or below the smallest normal double is refused and keeps the dialog open.
    dlg.Field(2013)->setText("2.2250738585072014e-308");
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(records[2].density, 7.0);
    EXPECT_EQ(host.boxes.Shown().size(), 3u);

    // The total's angular velocity changes only the total.
    const double solidEnergy = records[0].aboutCentroid[0];
    TypeAndLeave(dlg, 2019, "3", 2020);
    EXPECT_EQ(records[2].angularVelocity.y(), 3.0);
    EXPECT_EQ(records[0].aboutCentroid[0], solidEnergy);
    EXPECT_NE(records[2].aboutCentroid[0], 0.0);
    // Puts back a density that can be accepted, the 7 the record still holds, so that this time
    // accept closes the dialog.
    dlg.Field(2013)->setText("7");
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
}

// Runs `inside` on the program's file dialog once it is up and `ready` has held for a tenth of a
// second (given up after five seconds).
void WhenFileDialogUp(std::function<void(ZVFileDialog&)> inside,
                      std::function<bool(ZVFileDialog&)> ready = [](ZVFileDialog&) { return true; }) {
    // Call this before the click that opens the file dialog: the click does not return until that
    // dialog closes, and the timer fires from the dialog's own event loop meanwhile.
    auto* timer = new QTimer;
    // Both counters are shared pointers because the lambda goes on using them long after this
    // function has returned.
    auto ticks = std::make_shared<int>(0);
    auto held = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, held, inside, ready] {
        auto* files = dynamic_cast<ZVFileDialog*>(QApplication::activeModalWidget());
        const bool up = files && files->isVisible() && ready(*files);
        *held = up ? *held + 1 : 0;
        // Ticks are 20 ms apart: 5 in a row make the tenth of a second, and 250 make the five
        // seconds.
        if (*held < 5 && ++*ticks < 250) return;
        // Stopped before `inside` runs, so no later tick can answer the dialog again. The timer is
        // deleted later because its own signal is still being delivered.
        timer->stop();
        timer->deleteLater();
        // Also keeps `inside` from being handed a null dialog. It leaves only this lambda; the
        // test itself goes on.
        ASSERT_TRUE(up) << "the file dialog did not open";
        inside(*files);
    });
    timer->start(20);
}

// The lines of a report, without their ends.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Blank lines are kept as empty strings, but the line end that closes the text adds no extra
    // one: "a\n\n" gives "a" and "". The block sizes checked below depend on this.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A report file that cannot be written is a failure with a reason (the dialog shows it and stays).
TEST_F(ZVMassPropDlgTest, AReportThatCannotBeWrittenSaysWhy) {
    std::vector<ZVMassProperties> records = {Box("Block", ZVCoord(1, 1, 1), 2, 2, 2, 2.5), Total()};
    // The parent folder does not exist, and printing does not create it.
    const ZVStatus printed = R::PrintReport(records, dir / "no such folder/mass.txt");
    ASSERT_FALSE(printed.ok());
    EXPECT_FALSE(printed.error().message.empty());
}

TEST_F(ZVMassPropDlgTest, TheReportWritesEveryRecordWithTheRecomputedTotalLast) {
    ZVMassProperties open = Box("Sheet", ZVCoord(0, 0, 0), 2, 3, 0);
    open.hasVolume = open.hasPrincipalAxes = false;  // an open body: its area alone
    ZVMassProperties noAxes = Box("Plate", ZVCoord(0, 0, 5), 1, 1, 1, 3.0);
    noAxes.hasPrincipalAxes = false;
    // One record of each kind: complete, area only, volume without axes, and the total still
    // empty.
    std::vector<ZVMassProperties> records = {Box("Block", ZVCoord(1, 1, 1), 2, 2, 2, 2.5), open, noAxes, Total()};
    const std::string path = dir / "mass.txt";
    ASSERT_TRUE(R::PrintReport(records, path).ok());
    // The block gives 2.5 * 8 = 20 and the plate 3, so 23 in all; the sheet has no volume and adds
    // nothing. The vector itself is updated, not a copy.
    EXPECT_DOUBLE_EQ(records[3].mass, 2.5 * 8 + 3.0) << "the total is recomputed before it is written";

    const std::string text = ZVScratchFolder::ReadFile(path);
    const std::vector<std::string> lines = LinesOf(text);
    const std::string equals(39, '='), dashes(70, '-');
    // Where each record's block starts, in order, the total last.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("Mass properties of ", 0) == 0) starts.push_back(i);
    // Must stop the test on failure, as the four positions are used as indexes from here on.
    ASSERT_EQ(starts.size(), 4u) << text;
    EXPECT_EQ(lines[starts[0]], "Mass properties of Block");
    EXPECT_EQ(lines[starts[3]], "Mass properties of Total");
    for (std::size_t s : starts) EXPECT_EQ(lines[s + 1], equals);

    // A solid with everything: area, volume, principal axes, then the centroid and origin blocks.
    const std::vector<std::string> block(lines.begin() + long(starts[0]), lines.begin() + long(starts[1]));
    const std::vector<std::string> wantBlock = {
        "Mass properties of Block",
        equals,
        "Surface area:             24",
        "Area density:             1",
        "Area mass:                24",
        "Density:                  2.5",
        "Volume:                   8",
        "Mass:                     20",
        "Angular velocity:         0, 0, 2",
        "Principal axes:",
        "Axis 1:                   2, 0, 0",
        "Axis 2:                   0, 0, 3",
        "Axis 3:                   0, -1, 0",
        "Principal moments:",
        "Moments:                  1, 2, 3",
        "Principal moments are taken about the centroid.",
        dashes,
        "Centroid:                 2, 2, 2",
        "Rotational energy:        " + zv::FormatGeneral(records[0].aboutCentroid[0], 12),
        "Moments (xx, yy, zz), products (xy, yz, xz), reserved values, radii of gyration:",
    };
    ASSERT_GE(block.size(), wantBlock.size() + 12);
    for (std::size_t i = 0; i < wantBlock.size(); ++i) EXPECT_EQ(block[i], wantBlock[i]) << "line " << i;
    // Four lines of figures, 20 to 23, lie between and are not compared.
    EXPECT_EQ(block[wantBlock.size() + 4], "The values above are about axes through the centroid.");
    EXPECT_EQ(block[wantBlock.size() + 5], dashes);
    EXPECT_EQ(block[wantBlock.size() + 6], "Origin:                   0, 0, 0");
    // The origin block shows no energy of its own, and two blank lines end the block.
    EXPECT_EQ(block.size(), wantBlock.size() + 14);
    EXPECT_EQ(block[block.size() - 2], "");
    EXPECT_EQ(block.back(), "");

    // The open body: its header, the rule and its three area lines, and at once the next record.
    EXPECT_EQ(starts[2] - starts[1], 5u);
    EXPECT_EQ(lines[starts[1] + 2], "Surface area:             12");
    // Without principal axes the volume lines run straight into the centroid block.
    EXPECT_EQ(lines[starts[2] + 9], dashes);
}

TEST_F(ZVMassPropDlgTest, PrintAsksForATextFileAndReportsAFileThatCannotBeWritten) {
    std::vector<ZVMassProperties> records = {Box("Block", ZVCoord(1, 1, 1), 2, 2, 2), Total()};
    ZVMassPropDlg dlg(&doc, records);
    Open(dlg);
    // The file dialog is answered with `path` (empty: cancelled) once it is up.
    std::string suffix;
    const auto answer = [&suffix](const std::string& path) {
        // `path` is captured by value because the timer fires after this call has ended; `suffix`
        // lives in the test and can be captured by reference.
        WhenFileDialogUp([&suffix, path](ZVFileDialog& files) {
            suffix = files.defaultSuffix().toStdString();
            if (path.empty()) {
                files.reject();
                return;
            }
            files.FileNameEdit()->setText(QString::fromStdString(path));
            files.accept();
        });
    };
    // Given without an extension, so the report turning up as "report.txt" shows that the default
    // suffix was added.
    const std::string chosen = dir / "report";
    answer(chosen);
    QTest::mouseClick(dlg.PrintButton(), Qt::LeftButton);
    // The click has returned, so the file dialog is closed and the report already written.
    EXPECT_EQ(suffix, "txt");
    const std::string written = ZVScratchFolder::ReadFile(chosen + ".txt");
    EXPECT_EQ(written.rfind("Mass properties of Block\n", 0), 0u) << written;
    EXPECT_NE(written.find("Mass properties of Total\n"), std::string::npos);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(boxes->Shown().empty());

    // Cancel writes nothing; a folder that is not there is reported and the dialog stays.
    answer("");
    QTest::mouseClick(dlg.PrintButton(), Qt::LeftButton);
    const std::string missing = dir / "gone/report.txt";
    answer(missing);
    QTest::mouseClick(dlg.PrintButton(), Qt::LeftButton);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // One message for the last two clicks together, so the cancelled one showed none.
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find("report.txt"), std::string::npos) << boxes->Shown()[0].text;
    EXPECT_TRUE(dlg.isVisible());
    dlg.accept();
}

}  // namespace
