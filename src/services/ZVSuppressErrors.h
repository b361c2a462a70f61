#pragma once
// While a suppressing scope lives, the application's message boxes show nothing: reports are collected
// here (for a batch log) and questions take their safe answer. Scopes nest by count; a scope made with
// `suppress` false changes nothing. Collected reports outlive the scopes until they are cleared.
#include <string>
#include <vector>

class ZVSuppressErrors {
public:
    explicit ZVSuppressErrors(bool suppress = true);
    ~ZVSuppressErrors();
    ZVSuppressErrors(const ZVSuppressErrors&) = delete;
    ZVSuppressErrors& operator=(const ZVSuppressErrors&) = delete;

    static bool ErrorsAreSuppressed();
    static bool Active() { return ErrorsAreSuppressed(); }
    // Collects a report; a non-zero code becomes the last code.
    static void AddErrorMessage(const std::string& text, int code);
    // The last report into `text` (left as it is when none was collected) and the last code (0: none).
    static int GetLast(std::string& text);
    // Appends every collected report, oldest first, to `out`; the collection stays.
    static void GetAll(std::vector<std::string>& out);
    static void ClearErrors();
    // The collected reports, oldest first; the collection and the last code are emptied.
    static std::vector<std::string> TakeMessages();
    static int LastError();

private:
    bool suppress_;
};
