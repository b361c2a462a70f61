#include "extension/ZVX.h"
#include "extension/ZVXFunction.h"

// Placeholder bodies: no function is registered.

ZVXFunction::ZVXFunction(const std::string& name) : name_(name), flags_(kPlaceholder) {}

ZVXFunction::ZVXFunction(const ZVX_NamedFunction& row, ZVX* module)
    : name_(row.displayName ? row.displayName : (row.name ? row.name : "")),
      function_(row.function),
      flags_(row.flags),
      module_(module),
      rowName_(row.name ? row.name : ""),
      description_(row.description)
{
}

ZVXFunction::~ZVXFunction() = default;

int ZVXFunction::Unhide(const std::string&) { return 0; }

ZVX_NamedProc* ZVX::GetFunc(const std::string&, ZVX*& module)
{
    module = nullptr;
    return nullptr;
}

ZVX_NamedProc* ZVX::GetFunc(ZVX*, const std::string&, bool) { return nullptr; }
bool ZVX::ExecuteFunction(const std::string&) { return false; }
std::vector<std::string> ZVX::GetExecFuncs() { return {}; }
std::string ZVX::FirstFuncName() { return {}; }
std::string ZVX::NextFuncName(int&) { return {}; }
void ZVX::ExecuteNamedFunction(const std::string&) {}
int ZVX::Table(ZVXFunction* function, ZVX*)
{
    delete function;
    return 0;
}
int ZVX::GetList(const std::string&, ZVXOverlayList*& list)
{
    list = nullptr;
    return 0;
}
int ZVX::GetListByFunc(ZVX_NamedProc, ZVXOverlayList*& list)
{
    list = nullptr;
    return 0;
}
ZVX_NamedProc* ZVX::Parent(ZVX_NamedProc) { return nullptr; }
int ZVX::IsExecutable(ZVX_NamedProc*) { return 0; }
ZVX_NamedProc* ZVX::GetFunc(const std::string&) { return nullptr; }
void ZVX::RemoveFunctions() {}
