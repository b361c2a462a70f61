/*
 * Reads and writes one text element: Select turns the indices into a position in elements_, and a
 * failing code returns before any text is copied.
 */
#include "entities/variables/ZVMLStringArrayVar.h"

int ZVMLStringArrayVar::SetStringValue(const std::string& value, const std::vector<int>* indices) {
    std::size_t i = 0;
    if (const int rc = Select(indices, i); rc != kZVMLDone) return rc;
    elements_[i] = value;
    return kZVMLDone;
}

int ZVMLStringArrayVar::GetStringValue(std::string& value, const std::vector<int>* indices) {
    std::size_t i = 0;
    if (const int rc = Select(indices, i); rc != kZVMLDone) return rc;
    value = elements_[i];
    return kZVMLDone;
}
