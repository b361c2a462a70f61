/*
 * Asks the screen for files, opens the log, then passes each file to the request's counting step
 * or, without one, its plain step. The totals become the closing summary, and a stop by user or
 * step leaves the loop but still reaches that summary.
 */
#include "app/batch/ZVBatchProcessFiles.h"

#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"

namespace {
constexpr unsigned kSummary = 212;  // "%1 files translated, %2 failed."
}  // namespace

int BatchProcessFiles(const ZVBatchRequest& request, ZVBatchScreen& screen) {
    if (!request.step && !request.count) return -3;
    const std::optional<std::vector<std::string>> files = screen.ChooseFiles(request);
    if (!files) return -1;

    std::unique_ptr<ZVBatchProgress> progress = screen.OpenProgress(request.caption);
    int succeeded = 0, failed = 0;
    bool stopped = false;
    {
        ZVSuppressErrors quiet;
        // Messages of earlier work are not this run's.
        (void)ZVSuppressErrors::TakeMessages();
        for (const std::string& file : *files) {
            if (progress && progress->StartAction(file)) {
                stopped = true;
                break;
            }
            // A fresh text for each file, so one file's messages never show on the next one's
            // line.
            std::string log;
            if (request.count) {
                int ok = 0, bad = 0;
                const bool go_on = request.count(file, log, ok, bad);
                // Counts are added before the stop is looked at, so a step that ends the run still
                // has its files in the summary.
                succeeded += ok;
                failed += bad;
                if (!go_on) {
                    stopped = true;
                    break;
                }
            } else {
                bool success = false;
                if (!request.step(file, log, success)) {
                    stopped = true;
                    break;
                }
                ++(success ? succeeded : failed);
            }
            if (progress && progress->EndAction(log)) {
                stopped = true;
                break;
            }
        }
        if (progress) progress->Done(ZVWinApp::FormatString(kSummary, {succeeded, failed}));
    }
    return stopped ? -2 : 0;
}
