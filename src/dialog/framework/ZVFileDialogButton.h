#pragma once
// One button of the file dialog's places bar: a 32-pixel icon over a caption on the bar's dark
// face, raised while the mouse is over it, sunken while pressed or selected. A click selects it and
// tells the dialog its command id; a disabled button (a place without a folder) ignores the mouse.
#include <QPixmap>
#include <QString>
#include <QWidget>

class ZVFileDialogButton : public QWidget {
    Q_OBJECT
public:
    explicit ZVFileDialogButton(QWidget* bar = nullptr);

    // Places the button at `rect` in the bar with the caption of text `id` (none when the language
    // texts lack it: the icon alone) and icon `imageIndex`, visible and enabled.
    bool Create(const QRect& rect, QWidget* bar, unsigned id, int imageIndex);
    void SetState(bool selected);

    unsigned Id() const { return id_; }
    bool IsSelected() const { return selected_; }
    bool IsHot() const { return hot_; }
    bool IsPressed() const { return pressed_; }
    const QString& Caption() const { return caption_; }

    // The five icons of the places (recent, desktop, documents, bookmarks, network), 32 x 32, drawn
    // here rather than loaded so they need no picture files.
    static QPixmap PlaceIcon(int index);

signals:
    void clicked(unsigned id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QString caption_;
    QPixmap icon_;
    unsigned id_ = 0;
    bool selected_ = false, hot_ = false, pressed_ = false;
};
