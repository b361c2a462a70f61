#pragma once
// The named attributes a section cut puts on bodies to follow faces and edges through its operations
// (the hatch and break marks and the links to live entities), and the scope that takes them off every
// body of the part again however the cut ends, a failure or an exception included.
#include <array>
#include <string_view>

class ZVModellerPart;

inline constexpr std::array<std::string_view, 5> kSectionCutAttributes{"ZVXH", "ZVART", "ZVBRK", "ZVLIVEENT",
                                                                       "ZVLIVEREF"};

// Removes the cut's attributes from every body of `part`; gives how many it removed.
int ClearSectionCutAttributes(ZVModellerPart& part);

class ZVSectionCutScope {
public:
    explicit ZVSectionCutScope(ZVModellerPart* part) : part_(part) {}
    ~ZVSectionCutScope();
    ZVSectionCutScope(const ZVSectionCutScope&) = delete;
    ZVSectionCutScope& operator=(const ZVSectionCutScope&) = delete;

private:
    ZVModellerPart* part_;
};
