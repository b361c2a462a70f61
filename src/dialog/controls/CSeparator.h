#pragma once
// A separator line in a dialog: an etched line, horizontal through the middle of a control wider
// than high, else vertical, with the control's text (followed by a blank) interrupting it at its
// start. Made from a group box, the line starts twice the control's height in.
#include <QRect>
#include <QString>
#include <QWidget>

class CSeparator : public QWidget {
public:
    // `groupBox`: the control stands where a dialog had a group box.
    explicit CSeparator(const QString& text = QString(), bool groupBox = false, QWidget* parent = nullptr);

    QString Text() const { return text_; }
    void SetText(const QString& text);
    int Indent() const;

    // The text a separator shows: a non-empty text gets a trailing blank unless it has one.
    static QString SeparatorText(const QString& text);
    // The etched line's rectangle in a control of `client` size after `indent`: 2 pixels high
    // through the middle of a wider-than-high control, else 2 pixels wide at half its width.
    static QRect LineRect(const QRect& client, int indent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool groupBox_;
};
