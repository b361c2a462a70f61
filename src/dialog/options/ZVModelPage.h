#pragma once
// The Qt side of an option or property page: it owns the page's model (ZVPageModel), builds the
// controls when the page is first shown, moves values between them and the model, enables them by
// the model's rules, and on OK applies the model and records it. Controls are known by their ids,
// as the model names them. Any command of a watched control marks the page modified, takes the
// controls' values and re-applies the enabling rules.
#include "app/frame/ZVPageModel.h"
#include "dialog/framework/ZVPropertyPage.h"

#include <map>
#include <memory>

class ZVModelPage : public ZVPropertyPage {
public:
    ZVModelPage(const QString& caption, std::unique_ptr<ZVPageModel> model, QWidget* parent = nullptr);
    ~ZVModelPage() override;

    ZVPageModel& Model() const { return *model_; }
    // The control with this id; null when the page has none (or is not set up yet).
    QWidget* Control(int id) const;

    // Takes the controls' values (false when one is refused), then applies and records the model.
    bool OnApply() override;

protected:
    // Makes the controls (registering each with AddControl).
    virtual void BuildControls() = 0;
    // Model to controls, and back; false when a typed value is refused (the field keeps the focus).
    virtual void ToControls() = 0;
    virtual bool FromControls() = 0;
    // Whether the page leaves its modified mark on after it is set up (most clear it).
    virtual bool KeepsModifiedAfterInit() const { return false; }

    // Registers a control under its id and watches its commands.
    void AddControl(int id, QWidget* control);
    // Enables every registered control by the model's rules.
    void ApplyEnabling();
    // A command of a control: marks the page modified, takes the values, re-applies the rules.
    void OnControlCommand();

    void OnInitDialog() override;

private:
    std::unique_ptr<ZVPageModel> model_;
    std::map<int, QWidget*> controls_;
};
