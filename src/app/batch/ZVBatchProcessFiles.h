#pragma once
// A run of one step over many files that the user chooses, with a progress log: the batch
// translation's engine, usable by any caller with a step of its own. What it shows (the file
// chooser, the progress log) it asks of a ZVBatchScreen; the dialog layer gives the real one, tests
// and benchmarks a headless one (ZVHeadlessBatchScreen).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;

// The per-file step: the file's path, the text the run logs for it (the step fills it) and whether
// the file succeeded. False stops the run.
using ZVBatchFileStep = std::function<bool(const std::string& path, std::string& log, bool& succeeded)>;
// A counting step: as the per-file step, adding its own counts of files that succeeded and failed.
using ZVBatchCountStep =
    std::function<bool(const std::string& path, std::string& log, int& succeeded, int& failed)>;

struct ZVBatchRequest {
    std::string caption;                                     // the chooser's and the progress log's title
    std::string extension;                                   // the files' extension, without the dot
    std::string fileType;                                    // the text naming those files ("Design files")
    int flags = 0;                                           // the chooser's flags
    std::function<QImage(const std::string& path)> preview;  // the chooser's preview; may be empty
    int reserved = 0;
    ZVBatchFileStep step;    // required
    ZVBatchCountStep count;  // when given it runs instead of `step`
    std::string startFolder;
};

// The progress log of one run. Each call answers true when the user stopped the run.
class ZVBatchProgress {
public:
    virtual ~ZVBatchProgress() = default;
    // The file's line starts with its name.
    virtual bool StartAction(const std::string& text) = 0;
    // The file's line ends with what the step logged.
    virtual bool EndAction(const std::string& text) = 0;
    // The run's summary; the log stays for the user to read.
    virtual void Done(const std::string& text) = 0;
};

class ZVBatchScreen {
public:
    virtual ~ZVBatchScreen() = default;
    // The files to process, in order; nothing when the user cancelled.
    virtual std::optional<std::vector<std::string>> ChooseFiles(const ZVBatchRequest& request) = 0;
    // The progress log, opened before the run suppresses error messages (a log opened while they
    // are suppressed may show nothing).
    virtual std::unique_ptr<ZVBatchProgress> OpenProgress(const std::string& caption) = 0;
};

// Runs the request's step over the chosen files with error messages suppressed for the whole run
// (they are collected for the steps to log). -3 without a per-file step, -1 when the chooser was
// cancelled, -2 when the user or a step stopped the run, 0 when every file was processed.
int BatchProcessFiles(const ZVBatchRequest& request, ZVBatchScreen& screen);
