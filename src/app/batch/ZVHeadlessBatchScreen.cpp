/*
 * Keeps a batch run's screen in memory: the chooser answers with the list given beforehand, and
 * the progress object writes its log into the screen it refers to, which must therefore outlive
 * it.
 */
#include "app/batch/ZVHeadlessBatchScreen.h"

class ZVHeadlessBatchScreen::Progress final : public ZVBatchProgress {
public:
    explicit Progress(ZVHeadlessBatchScreen& screen) : screen_(screen) {}

    bool StartAction(const std::string& text) override {
        screen_.lines_.push_back(text + " -> ");
        return false;
    }
    bool EndAction(const std::string& text) override {
        // An end without a start still gets a line, since back() needs one.
        if (screen_.lines_.empty()) screen_.lines_.emplace_back();
        screen_.lines_.back() += text;
        ++ended_;
        // With a limit of 2 the second end answers true; without a limit the answer stays false.
        return screen_.stopAfter_ && ended_ >= *screen_.stopAfter_;
    }
    void Done(const std::string& text) override {
        screen_.summary_ = text;
        screen_.finished_ = true;
    }

private:
    ZVHeadlessBatchScreen& screen_;
    std::size_t ended_ = 0;
};

std::optional<std::vector<std::string>> ZVHeadlessBatchScreen::ChooseFiles(const ZVBatchRequest& request) {
    request_ = request;
    return files_;
}

std::unique_ptr<ZVBatchProgress> ZVHeadlessBatchScreen::OpenProgress(const std::string& caption) {
    caption_ = caption;
    lines_.clear();
    summary_.clear();
    finished_ = false;
    return std::make_unique<Progress>(*this);
}
