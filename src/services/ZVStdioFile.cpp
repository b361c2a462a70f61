/*
 * Forwards a text file's life to the replacing file it holds: opened, written piece by piece, then
 * committed by Close or the destructor, or dropped by Discard.
 */
#include "services/ZVStdioFile.h"

#include "services/ZVWinApp.h"

ZVStdioFile::~ZVStdioFile() {
    if (file_.IsOpen()) (void)file_.Commit();
}

ZVStatus ZVStdioFile::Open(const std::string& path) {
    return file_.Open(path);
}

bool ZVStdioFile::WriteString(std::string_view text) {
    // With no open file, nothing is written.
    return file_.IsOpen() && file_.Write(text).ok();
}

bool ZVStdioFile::WriteString(unsigned textId, std::initializer_list<ZVTextArg> values) {
    return WriteString(ZVWinApp::FormatString(textId, values));
}

ZVStatus ZVStdioFile::Close() {
    return file_.Commit();
}

void ZVStdioFile::Discard() {
    file_.Discard();
}
