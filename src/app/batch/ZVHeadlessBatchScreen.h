#pragma once
// The screen of a batch run without windows: the files are given beforehand (nothing given stands
// for a cancelled chooser), and the progress log is kept as text lines, one per file
// ("<file> -> <what the step logged>") and the summary last. The user's Stop can be played: the
// run is stopped after a given number of files.
#include "app/batch/ZVBatchProcessFiles.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ZVHeadlessBatchScreen final : public ZVBatchScreen {
public:
    explicit ZVHeadlessBatchScreen(std::optional<std::vector<std::string>> files = std::nullopt)
        : files_(std::move(files)) {}

    void SetFiles(std::optional<std::vector<std::string>> files) { files_ = std::move(files); }
    // The user presses Stop once this many files have ended (their EndAction answers true).
    void StopAfter(std::size_t files) { stopAfter_ = files; }

    std::optional<std::vector<std::string>> ChooseFiles(const ZVBatchRequest& request) override;
    std::unique_ptr<ZVBatchProgress> OpenProgress(const std::string& caption) override;

    // What the chooser was asked, and the log as it was written.
    const ZVBatchRequest& LastRequest() const { return request_; }
    const std::string& Caption() const { return caption_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    const std::string& Summary() const { return summary_; }
    bool Finished() const { return finished_; }

private:
    class Progress;
    std::optional<std::vector<std::string>> files_;
    std::optional<std::size_t> stopAfter_;
    ZVBatchRequest request_;
    std::string caption_;
    std::vector<std::string> lines_;
    std::string summary_;
    bool finished_ = false;
};
