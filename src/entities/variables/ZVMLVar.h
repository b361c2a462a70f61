#pragma once
// A named macro value kept between statements: the base of the number, text, list, array and
// handle variables. The four value operations answer the variable layer's result codes; the base
// versions refuse (41), and each kind answers the ones that make sense for it. `indices` may be
// null; null and an empty list both mean "no indices".
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ZVArchive;

// Result codes of the variables and their store.
enum ZVMLCode : int {
    kZVMLDone = 0,
    kZVMLBadIndices = 29,   // indices not acceptable here; also a failed creation
    kZVMLNoDocument = 30,   // a "%" name without a part document
    kZVMLEmptyName = 32,    // an empty name or a null variable
    kZVMLExists = 35,       // a variable of that name exists already
    kZVMLNotFound = 36,     // no such variable and none to create
    kZVMLWrongKind = 41,    // the operation does not apply to this kind of variable or name
    kZVMLOutOfRange = 70,   // an index beyond the list, array or dimensions
    kZVMLBadName = 73,      // a reserved or malformed name
};

class ZVMLVar {
public:
    explicit ZVMLVar(std::string name = {}) : name_(std::move(name)) {}
    virtual ~ZVMLVar() = default;
    ZVMLVar(const ZVMLVar&) = delete;
    ZVMLVar& operator=(const ZVMLVar&) = delete;

    // The run-time class name, as stored in the variables stream.
    virtual const char* GetRuntimeClass() const { return "ZVMLVar"; }
    // False for the handle kinds: they refer to model objects and have no stored form.
    virtual bool IsArchivable() const { return true; }
    // Writes or reads the fields (the name first); a reader checks the archive's fault afterwards.
    virtual void Serialize(ZVArchive& ar);

    virtual int SetNumericValue(double value, double& stored, const std::vector<int>* indices);
    virtual int GetNumericValue(double& value, const std::vector<int>* indices);
    virtual int SetStringValue(const std::string& value, const std::vector<int>* indices);
    virtual int GetStringValue(std::string& value, const std::vector<int>* indices);

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // A value class by its stored class name; null for any other name.
    static std::unique_ptr<ZVMLVar> CreateArchivable(std::string_view className);
    static const std::vector<std::string>& ArchivableClassNames();
    static const std::vector<std::string>& HandleClassNames();

    // A double converted toward zero. Values past the int range stop at its ends and NaN gives 0,
    // so a macro's 1e20 never turns into an arbitrary number.
    static int TruncateToInt(double v);
    static bool NoIndices(const std::vector<int>* indices) { return !indices || indices->empty(); }

private:
    std::string name_;
};
