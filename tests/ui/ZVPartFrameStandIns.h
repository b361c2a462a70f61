#pragma once
// A stand-in for the model window of a part, as far as its layout window needs one: a tab pane
// beside a plain pane, the tab width, and a close that closes the part.
#include "entities/document/ZVPartDoc.h"
#include "ui/ZVLayoutFrame.h"
#include "ui/ZVPartFrame.h"
#include "ui/ZVPartFrameMaker.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>

#include <functional>

class ZVStandInModelFrame : public ZVPartFrame {
public:
    explicit ZVStandInModelFrame(ZVPartDoc* part) : ZVPartFrame(part) {
        splitter_ = new QSplitter(Qt::Horizontal);
        auto* tabs = new QTabWidget(splitter_);
        tabs->setMinimumWidth(16);
        tabs->addTab(new QWidget, "Levels");
        auto* viewports = new QLabel("Model viewports", splitter_);
        viewports->setAlignment(Qt::AlignCenter);
        viewports->setStyleSheet("background: #dde6f0");
        splitter_->setSizes({250, 400});
        setWidget(splitter_);
        setWindowTitle("Part1");
    }
    bool IsLayoutFrame() const override { return false; }
    int GetTabWidth() const override { return splitter_->sizes().value(0); }
    void SetTabWidth(int width) override {
        const QList<int> s = splitter_->sizes();
        splitter_->setSizes({width, s.value(0) + s.value(1) - width});
    }
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        if (document_) document_->OnCloseModelFrame();
        event->accept();
    }

private:
    QSplitter* splitter_;
};

// The application's maker of part windows, with the stand-in model window and a save question
// answered as told.
class ZVStandInFrameMaker : public ZVPartFrameMaker {
public:
    explicit ZVStandInFrameMaker(QMdiArea& area)
        : ZVPartFrameMaker(
              area,
              [this, &area](ZVPartDoc& part) {
                  model = new ZVStandInModelFrame(&part);
                  area.addSubWindow(model);
                  part.SetModelFrame(model);
              },
              [this](ZVPartDoc&) {
                  ++questions;
                  if (onQuestion) onQuestion();
                  return answer;
              }) {}
    ZVPartFrameLink* CreateLayoutFrame(ZVPartDoc& part) override {
        layout = static_cast<ZVLayoutFrame*>(ZVPartFrameMaker::CreateLayoutFrame(part));
        if (onLayoutFrame) onLayoutFrame(*layout);
        return layout;
    }

    QPointer<ZVStandInModelFrame> model;
    QPointer<ZVLayoutFrame> layout;
    std::function<void(ZVLayoutFrame&)> onLayoutFrame;
    std::function<void()> onQuestion;
    int questions = 0;
    bool answer = true;
};
