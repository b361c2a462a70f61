#pragma once
// While one of these scopes lives, the application's message boxes show nothing: information is
// collected here (for a batch log) and questions take their safe answer. Scopes nest by count.
#include <string>
#include <vector>

class ZVSuppressErrors {
public:
    ZVSuppressErrors();
    ~ZVSuppressErrors();
    ZVSuppressErrors(const ZVSuppressErrors&) = delete;
    ZVSuppressErrors& operator=(const ZVSuppressErrors&) = delete;

    static bool Active();
    static void AddErrorMessage(const std::string& text, int code);
    // The collected messages, oldest first; the collection and the last code are emptied.
    static std::vector<std::string> TakeMessages();
    static int LastError();
};
