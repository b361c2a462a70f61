#pragma once
// The screen of a batch run with windows: the multiple-file chooser (ZVMultiFileDlg) for the files
// and the progress dialog (ZVProgressDlg) for the log, both owned by the main window.
#include "app/batch/ZVBatchProcessFiles.h"

#include <cstddef>

class QWidget;

class ZVBatchDialogScreen final : public ZVBatchScreen {
public:
    // `owner` (null: the main window) must outlive the run.
    explicit ZVBatchDialogScreen(QWidget* owner = nullptr) : owner_(owner) {}

    std::optional<std::vector<std::string>> ChooseFiles(const ZVBatchRequest& request) override;
    std::unique_ptr<ZVBatchProgress> OpenProgress(const std::string& caption) override;

    // The chooser's file types: the text naming the files with their pattern ("Design files
    // (*.zvd)|*.zvd||"); all files when there is no extension.
    static std::string Filter(const ZVBatchRequest& request);

private:
    QWidget* owner_;
    std::size_t files_ = 0;  // the last choice's count: the progress bar's steps
};
