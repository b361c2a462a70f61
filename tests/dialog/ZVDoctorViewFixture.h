#pragma once
// The database browser over the small input part of the selection tests (two crossing lines, an
// arc, a point, a polyline, a plane at (6, 5) and a composite on the level "Geometry", shown in
// one windowless view), and ways to find its rows by their labels.
#include "dialog/dialogs/ZVDoctorView.h"
#include "entities/document/database/ZVDatabase.h"
#include "tests/select/ZVInputPartFixture.h"

#include <QTreeWidgetItem>

class ZVDoctorViewFixture : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        browser = std::make_unique<ZVDoctorView>();
        browser->SetDocument(doc.get());
        browser->OnInitialUpdate();
    }
    void TearDown() override {
        browser.reset();
        ZVInputPartFixture::TearDown();
    }

    QTreeWidgetItem* Root() const { return browser->topLevelItem(0); }
    // The first child of `item` whose label is `label`; null when none.
    static QTreeWidgetItem* Child(QTreeWidgetItem* item, const QString& label) {
        for (int i = 0; item && i < item->childCount(); ++i)
            if (item->child(i)->text(0) == label) return item->child(i);
        return nullptr;
    }
    static QString Text(const GAtom* atom) { return QString::fromStdString(ZVDoctorNode::TreeText(atom)); }
    // The row of an entity of the part: the database, its levels, the level, its entities.
    QTreeWidgetItem* EntityRow(ZVEntity* e) {
        Root()->setExpanded(true);
        QTreeWidgetItem* levelRow = Child(Child(Root(), "Levels"), Text(level));
        if (!levelRow) return nullptr;
        levelRow->setExpanded(true);
        return Child(Child(levelRow, "Entities"), Text(e));
    }

    std::unique_ptr<ZVDoctorView> browser;
};
