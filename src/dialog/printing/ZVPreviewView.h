#pragma once
// The print preview of a part: the page as it will print, with a bar to zoom, turn through the
// page and print. Its Print prints at once through the direct print (the setup made for the
// preview holds; the setup dialog is not shown again) while the preview is open, then closes it.
#include <QWidget>

#include <functional>

class QPrinter;
class QPrintPreviewWidget;
class QToolButton;

class ZVPreviewView : public QWidget {
public:
    // `paint` draws the page on the printer it is given; `printDirect` prints it for real.
    ZVPreviewView(QPrinter& printer, std::function<void(QPrinter*)> paint, std::function<void()> printDirect,
                  QWidget* parent = nullptr);

    QPrintPreviewWidget* Preview() const { return preview_; }
    QToolButton* PrintButton() const { return print_; }
    void PrintFromPreview();

private:
    QPrintPreviewWidget* preview_ = nullptr;
    QToolButton* print_ = nullptr;
    std::function<void(QPrinter*)> paint_;
    std::function<void()> printDirect_;
};
