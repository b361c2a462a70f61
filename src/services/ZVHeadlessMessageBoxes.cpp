/*
 * Records each box, then answers it from the front of the scripted queue, or with its default once
 * the queue is empty.
 */
#include "services/ZVHeadlessMessageBoxes.h"

#include <cstdio>

int ZVHeadlessMessageBoxes::Show(const ZVMessageBoxRequest& request) {
    shown_.push_back(request);
    if (echo_) std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    if (!scripted_.empty()) {
        const int answer = scripted_.front();
        scripted_.pop_front();
        return answer;
    }
    return DefaultAnswer(request);
}
