// The macro interpreter companion module, loaded by the program from its support folder. Its entry
// points run macros through the interpreter that the program carries and exports (the
// zv_host_... functions); in a program without it they refuse with result 30 instead of failing
// to load, so that every program can load the module at start-up.
#define ZV_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
int zv_host_zvml_execute_file(const char* path) __attribute__((weak));
int zv_host_zvml_execute() __attribute__((weak));
int zv_host_macro_play() __attribute__((weak));
}

ZV_EXPORT const char* zv_module_version() {
    return "0.1.0.0";
}

// Runs the macro file at `path` in the program's target part: 0 after a successful run, 29 when
// the macro stopped with an error (the program has told the user), 30 without a part, a path or an
// interpreter.
ZV_EXPORT int zvml_execute_file(const char* path) {
    return zv_host_zvml_execute_file != nullptr ? zv_host_zvml_execute_file(path) : 30;
}

// Asks for a macro file and runs it; 13 when none was chosen.
ZV_EXPORT int zvml_execute() {
    return zv_host_zvml_execute != nullptr ? zv_host_zvml_execute() : 30;
}

// Asks for a macro file to play and runs it; 13 when none was chosen.
ZV_EXPORT int macro_play() {
    return zv_host_macro_play != nullptr ? zv_host_macro_play() : 30;
}
