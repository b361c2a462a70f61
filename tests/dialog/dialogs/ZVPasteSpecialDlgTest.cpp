// The paste-special dialog: what it lists for the data offered, when a link can be chosen, and the
// paste type it answers (or none when cancelled) as the part view's chooser.
#include "app/ole/ZVOleChooser.h"
#include "dialog/dialogs/ZVPasteSpecialDlg.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

std::unique_ptr<QMimeData> Data(const std::function<void(QMimeData&)>& fill) {
    auto data = std::make_unique<QMimeData>();
    fill(*data);
    return data;
}

TEST(ZVPasteSpecialDlg, ListsWhatTheDataOffersAndLinksOnlyFiles) {
    QImage image(40, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    struct Case {
        const char* what;
        std::unique_ptr<QMimeData> data;
        QStringList rows;
        bool canLink;
    };
    Case cases[] = {
        {"two files",
         Data([](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/parts/a.png"), QUrl::fromLocalFile("/notes/b.txt")}); }),
         {"File: a.png", "File: b.txt"}, true},
        {"a picture", Data([&](QMimeData& d) { d.setImageData(image); }), {"Picture (40 x 10 pixels)"}, false},
        {"a remote address", Data([](QMimeData& d) { d.setUrls({QUrl("https://example.org/a.png")}); }),
         {"Nothing that makes an object"}, false},
        {"text", Data([](QMimeData& d) { d.setText("words"); }), {"Nothing that makes an object"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPasteSpecialDlg dialog(*c.data);
        QStringList rows;
        for (int i = 0; i < dialog.Kinds()->count(); ++i) rows << dialog.Kinds()->item(i)->text();
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(dialog.LinkButton()->isEnabled(), c.canLink);
        EXPECT_TRUE(dialog.PasteButton()->isChecked()) << "embedding is chosen first";
        EXPECT_EQ(dialog.ChosenType(), ZVOleChooser::PasteEmbed);
        if (c.canLink) {
            dialog.LinkButton()->setChecked(true);
            EXPECT_EQ(dialog.ChosenType(), ZVOleChooser::PasteLink);
        }
    }
}

TEST(ZVPasteSpecialDlg, AnswersThePartViewsChooserWithTheTypeOrNothing) {
    ZVPasteSpecialDlg::Register();
    const auto files = Data([](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/parts/a.png")}); });
    struct Case {
        const char* what;
        std::function<void(ZVPasteSpecialDlg&)> answer;
        std::optional<int> type;
    };
    const Case cases[] = {
        {"OK", [](ZVPasteSpecialDlg& d) { d.accept(); }, ZVOleChooser::PasteEmbed},
        {"link, OK", [](ZVPasteSpecialDlg& d) { d.LinkButton()->setChecked(true), d.accept(); }, ZVOleChooser::PasteLink},
        {"cancel", [](ZVPasteSpecialDlg& d) { d.reject(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTimer::singleShot(0, [&] {
            auto* shown = dynamic_cast<ZVPasteSpecialDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            c.answer(*shown);
        });
        EXPECT_EQ(ZVOleChooser::Get().ChoosePasteType(*files), c.type);
    }
    ZVOleChooser::Set(nullptr);
}

}  // namespace
