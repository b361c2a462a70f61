#pragma once
// The tangent circles: about a centre tangent to a curve, tangent to three entities, of a radius
// tangent to two, and the fillets (trimmed or not).
class ZVDBController;

class ZVTanCircleCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
