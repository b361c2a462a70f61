#pragma once
// The eight standard construction planes and display views (1 top, 2 front, 3 back, 4 bottom,
// 5 right, 6 left, 7 isometric, 8 axonometric) that start-up builds once in the application's own
// store, outside any part. Parts number their own planes and views from 9.
#include <memory>
#include <string>
#include <vector>

class ZVCPlane;
class ZVDispView;
class ZVStore;

class ZVStandardViews {
public:
    // Builds the planes and views in a store of their own, named from `names` (8 names, in number
    // order; English names when fewer are given); a second call rebuilds them.
    static void Build(const std::vector<std::string>& names = {});
    static void Release();  // at shut-down
    static bool IsBuilt();
    static ZVCPlane* CPlane(unsigned number);      // 1..8, null otherwise or before Build
    static ZVDispView* DispView(unsigned number);  // 1..8
    static ZVStore* Store();
};
