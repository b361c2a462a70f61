// The macro interpreter companion module, loaded by the program at start-up from its support folder.
// It grows with the features that call into it; for now it only tells its version.
extern "C" __attribute__((visibility("default"))) const char* zv_module_version() {
    return "0.1.0.0";
}
