#include "extension/ZVX.h"

#include "services/ZVRes.h"

// Placeholder bodies: no module loads and no id is registered.

ZVX* ZVX::Load(const std::string&, bool) { return nullptr; }
ZVX* ZVX::Handle(const std::string&) { return nullptr; }
void ZVX::Close(const std::string&) {}
void ZVX::Shutdown() {}
bool ZVX::IsShuttingDown() { return false; }
std::string ZVX::FirstName() { return {}; }
std::string ZVX::NextName(int&, bool) { return {}; }

bool ZVX::GetFunction(unsigned, const ZVX_Function*& entry, const ZVLanguageCatalog*& resources, std::string& helpFile)
{
    entry = nullptr;
    resources = nullptr;
    helpFile.clear();
    return false;
}

bool ZVX::GetString(unsigned, std::string&) { return false; }
std::vector<unsigned> ZVX::GetImportFuncIDs() { return {}; }
std::vector<unsigned> ZVX::GetExportFuncIDs() { return {}; }
std::vector<std::string> ZVX::GetImportFuncNames() { return {}; }
std::vector<std::string> ZVX::GetExportFuncNames() { return {}; }
std::vector<std::string> ZVX::GetClassicAddIns() { return {}; }


ZVX::ZVX() = default;
ZVX::ZVX(const std::string& path) : name_(path) {}
ZVX::~ZVX() = default;

int ZVX::Decrement() { return -1; }
int ZVX::Increment() { return 0; }
int ZVX::GetRefCount() const { return 0; }
void ZVX::Lock() {}
void ZVX::Unlock() {}
unsigned ZVX::AddFunction(const ZVX_Function*) { return 0; }
unsigned ZVX::RemoveFunction(const ZVX_Function*) { return 0; }
void ZVX::SetCommandText(unsigned, const std::string&) {}
const ZVLanguageCatalog* ZVX::GetResources() const { return ZVRes::GetResHandle(); }
const std::string& ZVX::Name() const { return name_; }
