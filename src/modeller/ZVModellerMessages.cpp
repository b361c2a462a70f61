/*
 * Sends what goes through the kernel's default messenger to a C file as well. A function-local
 * static keeps the one registered printer, so that StopSending can find and remove it again.
 */
#include "modeller/ZVModellerMessages.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <TCollection_AsciiString.hxx>

namespace {

class FilePrinter : public Message_Printer {
public:
    explicit FilePrinter(std::FILE* file) : file_(file) { myTraceLevel = Message_Trace; }

protected:
    void send(const TCollection_AsciiString& text, const Message_Gravity) const override {
        std::fputs(text.ToCString(), file_);
        std::fputc('\n', file_);
        // Flushing after each line gets it into the file even when the program dies soon after.
        std::fflush(file_);
    }

private:
    std::FILE* file_;
};

Handle(Message_Printer) & Current() {
    static Handle(Message_Printer) printer;
    return printer;
}

}  // namespace

void ZVModellerMessages::SendTo(std::FILE* file) {
    // The old printer goes first, so a null file simply ends the sending.
    StopSending();
    if (file == nullptr) return;
    Current() = new FilePrinter(file);
    Message::DefaultMessenger()->AddPrinter(Current());
}

void ZVModellerMessages::StopSending() {
    if (Current().IsNull()) return;
    Message::DefaultMessenger()->RemovePrinter(Current());
    Current().Nullify();
}
