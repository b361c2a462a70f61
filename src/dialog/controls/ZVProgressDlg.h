#pragma once
// The log of a long run of file operations (a batch over many files): a progress bar over the run's
// steps and a growing text log. The caller keeps its own loop: every logging call lets pending events
// through, so the window repaints and Cancel can be pressed, and answers whether the user cancelled.
// Done leaves the window up with its log until the user presses Close; Save writes the log to a file.
//
//     ZVProgressDlg progress("Translate", files.size());
//     for (const std::string& file : files) {
//         if (progress.StartAction(file)) break;
//         const std::string result = Translate(file);
//         if (progress.EndAction(result)) break;
//     }
//     progress.Done(summary);
//
// The window is modeless but keeps the user to itself: its owner (the main window when none is
// given) is disabled while it lives. No window is made at all when the caller asks for none or while
// error messages are suppressed (ZVSuppressErrors); then every call does nothing and answers false.
// The window's place and size are kept in the settings section "Dialog" ("ProgressX1", "ProgressY1",
// "ProgressX2", "ProgressY2": left, top, right and bottom; -1 when nothing is stored).
#include "base/ZVResult.h"

#include <QPointer>

#include <memory>
#include <string>

class QDialog;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

class ZVProgressDlg {
public:
    static constexpr unsigned kTemplateId = 30019;
    static constexpr int kCloseId = 1, kCancelId = 2, kSaveId = 1192, kLogId = 1189, kBarId = 1327;
    static constexpr unsigned kCancelledText = 208;  // appended by Done after a cancelled run
    static constexpr unsigned kLogFilter = 133;      // the Save dialog's file types
    static constexpr const char* kLogFolderKey = "ProgressLog";

    // How the bar follows the run. Each step adds one to the position; the bar itself moves only
    // every `granularity` steps (the step count / 100), so it moves in about a hundred visible
    // increments however long the run is: with a granularity of 1 it steps once, otherwise it is set
    // to the position (with fewer than 100 steps, at every step).
    class Stepper {
    public:
        enum class Move { None, StepIt, SetPos };
        // Restarts at position 0; a negative count is taken as 0 (then Advance does nothing).
        void SetNumSteps(int steps);
        Move Advance();
        // A position of its own (Set); false when it was there already.
        bool SetPosition(int position);
        int Steps() const { return steps_; }
        int Position() const { return position_; }
        int Granularity() const { return granularity_; }

    private:
        int steps_ = 0;
        int position_ = 0;
        int granularity_ = 0;
        int sinceUpdate_ = 0;
    };

    // The window is made and shown at once (unless `show` is false or errors are suppressed). A
    // null owner stands for the main window. A step count of 0 is taken as 1.
    ZVProgressDlg(const std::string& title, int steps, QWidget* owner = nullptr, bool show = true);
    ZVProgressDlg(unsigned titleId, int steps, QWidget* owner = nullptr, bool show = true);
    // Ends the window as Close does when neither Done nor Close did.
    ~ZVProgressDlg();
    ZVProgressDlg(const ZVProgressDlg&) = delete;
    ZVProgressDlg& operator=(const ZVProgressDlg&) = delete;

    // Restarts the bar over `steps` steps.
    void SetNumSteps(int steps);

    // Each of these answers true when the user has cancelled (after letting pending events through):
    // the caller stops. All answer false and do nothing without a window.
    // Appends the text and " -> " (the line stays open for the result).
    bool StartAction(const std::string& text);
    // Appends the text and a line break, and advances the bar one step.
    bool EndAction(const std::string& text);
    // Appends a line.
    bool AddLine(const std::string& text);
    bool AddLine(unsigned stringId);
    // Advances the bar one step.
    bool Step();
    // Puts the bar at `position`; false at once when it is there already.
    bool Set(unsigned position);

    // Ends the run: after a cancelled run the cancellation text goes into the log, then `text`;
    // Close and Save are enabled and Cancel greyed, and the window stays until the user presses
    // Close. Then the owner is enabled again and the window goes. Returns 0.
    int Done(const std::string& text);
    // Ends at once: the owner is enabled again and the window goes.
    void Close();

    // Writes the whole log to `path` as text (the file is replaced whole, or left as it was).
    ZVStatus SaveLog(const std::string& path) const;
    // The Save button: asks for a file (folder key "ProgressLog", extension "log") and saves the log
    // there with SaveToFile.
    void OnSaveToFile();
    // Saves the log; a file that cannot be written is reported (even while a batch run suppresses
    // messages: the user asked for it) and the window stays.
    void SaveToFile(const std::string& path);

    bool IsShown() const { return window_ != nullptr; }
    bool IsCancelled() const { return cancelled_; }
    // Everything logged so far, line breaks as "\n".
    const std::string& LogText() const { return log_; }
    const Stepper& Bar() const { return stepper_; }

    // ---- the parts, for tests (null without a window)
    QDialog* Window() const;
    QPlainTextEdit* LogEdit() const { return logEdit_; }
    QProgressBar* ProgressBar() const { return bar_; }
    QPushButton* CloseButton() const { return close_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* SaveButton() const { return save_; }
    QWidget* Owner() const { return owner_; }

private:
    class ProgressWindow;
    void Init(const std::string& title, int steps, QWidget* owner, bool show);
    bool AddText(const std::string& text);
    bool Advance();
    bool Pump();
    void OnOK();
    void OnCancel();
    void RestorePlace();
    void SavePlace();
    void Destroy();

    std::unique_ptr<ProgressWindow> window_;
    QPointer<QWidget> owner_;
    QPlainTextEdit* logEdit_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    std::string log_;
    Stepper stepper_;
    bool cancelled_ = false;
    bool finished_ = false;  // Done enabled Close
    bool waiting_ = false;   // inside Done's loop
};
