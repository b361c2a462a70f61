#pragma once
// The commands on plane and vector entities: the display size of planes (42195) or of vectors
// (42211), asked once and given to every selection that follows, and the reversal of vectors
// (42210), each selection one undo step. 42194 and 42196 run the command frame and change nothing.
// While the database is locked they do nothing.
#include <vector>

class ZVDBController;
class ZVEntity;
class ZVPlane;
class ZVVector;

class ZVPlaneVectorCommands {
public:
    static constexpr unsigned kFrameOnlyA = 42194, kPlaneSize = 42195, kFrameOnlyB = 42196,
                              kReverseVectors = 42210, kVectorSize = 42211;
    static constexpr unsigned kPlaneSizePrompt = 10742, kPlanesPrompt = 10743, kVectorSizePrompt = 10778,
                              kReversePrompt = 10780, kVectorsPrompt = 10781;
    // The part settings that give the sizes' defaults.
    static constexpr int kPlaneSizeSetting = 117, kVectorSizeSetting = 151;

    static void Install();
    static void Uninstall();

    static bool DisplaySize(ZVDBController& controller, unsigned id);
    static bool ReverseVectors(ZVDBController& controller, unsigned id);

    // The planes, or the vectors, among the entities.
    static std::vector<ZVPlane*> FilterPlanes(const std::vector<ZVEntity*>& entities);
    static std::vector<ZVVector*> FilterVectors(const std::vector<ZVEntity*>& entities);
    // Turns the vector round about its base point: the same base, the opposite direction. 29 when
    // the vector refuses the new matrix.
    static int Reverse(ZVVector& vector);
};
