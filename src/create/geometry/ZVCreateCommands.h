#pragma once
// The geometry creation commands of the parts: lines, points, arcs and circles, tangent circles and
// fillets, conics, parabolas, ellipses, splines and NURBS curves, polylines, polygons and
// rectangles, meshes, planes and vectors. Each family of commands is a class of its own in this
// layer; Install registers every family's ids with the database controllers (one call per family),
// so that the program, the macro runner and the tests answer them alike.
class ZVCreateCommands {
public:
    static void Install();
    static void Uninstall();
};
