// What a part view answers to data dragged over it: the effect the keys choose for data that makes
// embedded objects, and nothing for other data and for design files (the main window opens those).
#include "ui/ZVPartViewWidget.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// DropActionFor is called on the class, so no widget is built; the answer depends on the dragged
// data and the held keys alone.
TEST(ZVPartViewDrop, TheKeysChooseTheEffectOfDataThatMakesObjects) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Shift counts only together with Ctrl: Ctrl gives a copy, both give a link, and Shift alone
    // gives the same move as no keys.
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier,
                                both = Qt::ControlModifier | Qt::ShiftModifier, shift = Qt::ShiftModifier;
    // QMimeData is a QObject and cannot be copied, so a case holds a function that fills one
    // instead of the data itself.
    struct Case {
        const char* what;
        std::function<void(QMimeData&)> fill;
        Qt::KeyboardModifiers keys;
        Qt::DropAction action;
    };
    // The remote address and the text are tried with Ctrl held, which shows that a key does not
    // turn refused data into a copy.
    const Case cases[] = {
        {"a file, no keys", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/a/b.txt")}); }, none, Qt::MoveAction},
        {"a file, Ctrl", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/a/b.txt")}); }, ctrl, Qt::CopyAction},
        {"a file, Ctrl and Shift", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/a/b.txt")}); }, both,
         Qt::LinkAction},
        {"a file, Shift alone", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/a/b.txt")}); }, shift,
         Qt::MoveAction},
        {"a picture, Ctrl", [&](QMimeData& d) { d.setImageData(image); }, ctrl, Qt::CopyAction},
        {"a design file", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/a/part.ZVD")}); }, none,
         Qt::IgnoreAction},
        {"a template and a picture file",
         [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/a/t.zvt"), QUrl::fromLocalFile("/a/p.png")}); }, none,
         Qt::MoveAction},
        {"a remote address", [](QMimeData& d) { d.setUrls({QUrl("https://example.org/p.png")}); }, ctrl,
         Qt::IgnoreAction},
        {"text", [](QMimeData& d) { d.setText("words"); }, ctrl, Qt::IgnoreAction},
    };
    // A new QMimeData for each case keeps formats set by an earlier one, such as its URLs, from
    // deciding a later answer.
    for (const Case& c : cases) {
        // Names the case in a failure message, since the cases share one expectation.
        SCOPED_TRACE(c.what);
        QMimeData data;
        c.fill(data);
        EXPECT_EQ(ZVPartViewWidget::DropActionFor(data, c.keys), c.action);
    }
}

}  // namespace
