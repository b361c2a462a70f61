#pragma once
// The arguments of one named callback event, in the five forms the document, frame and print events
// use (see ZVCallbackLists for which event passes which).
#include <variant>

class ZVPartDoc;

namespace zv::callback {
struct Doc {
    ZVPartDoc* doc;
};  // "ovl_part_loaded", ...
struct DocInt {
    ZVPartDoc* doc;
    int value;
};  // "ovl_undo_redo": -n undo, +n redo
struct DocPath {
    ZVPartDoc* doc;
    const char* path;
    int flag;
};  // "ovl_part_presave_ex"
struct Paths {
    const char* first;
    const char* second;
};              // "ovl_file_backup": file, backup copy
struct Print {  // "ovl_print", phase 0 before, 1 after a page
    ZVPartDoc* doc;
    int phase;
    int view;
    double* a;  // the view's print values: four, two and two doubles
    double* b;
    double* c;
    void* device;
    void* printInfo;
};
}  // namespace zv::callback

using ZVCallbackEvent = std::variant<zv::callback::Doc, zv::callback::DocInt, zv::callback::DocPath,
                                     zv::callback::Paths, zv::callback::Print>;
