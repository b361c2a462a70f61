/*
 * Gives each of the five detail models its own widget class on top of ZVDetailPage. A page is
 * built around one model, keeps a reference of that model's exact type, and overrides
 * BuildControls to create its own controls. The base class provides the rest of the page's
 * behaviour, so the sheet can handle all five through ZVDetailPage pointers.
 */
#pragma once
// The five pages of the detail settings sheet, each showing its model: representation, dual
// dimension, general (text format), leader and witness, and dimension text.
#include "dialog/detailing/dimensions/DimDualPageModel.h"
#include "dialog/detailing/dimensions/DimGeneralPageModel.h"
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"
#include "dialog/detailing/dimensions/DimRepresentPageModel.h"
#include "dialog/detailing/dimensions/DimTextPageModel.h"
#include "dialog/detailing/dimensions/ZVDetailPage.h"

class DimRepresentPage : public ZVDetailPage {
public:
    explicit DimRepresentPage(DimRepresentPageModel& model, QWidget* parent = nullptr);

protected:
    void BuildControls() override;

private:
    // Held by reference and not owned: whoever creates the page supplies the model and must keep
    // it in existence while the page uses it.
    DimRepresentPageModel& m_;
};

class DimDualPage : public ZVDetailPage {
public:
    explicit DimDualPage(DimDualPageModel& model, QWidget* parent = nullptr);

protected:
    void BuildControls() override;

private:
    DimDualPageModel& m_;
};

class DimGeneralPage : public ZVDetailPage {
public:
    explicit DimGeneralPage(DimGeneralPageModel& model, QWidget* parent = nullptr);

protected:
    void BuildControls() override;

private:
    void AddAlignButtons(QFormLayout* group, bool dimension);
    DimGeneralPageModel& m_;
};

class DimLeadWitPage : public ZVDetailPage {
public:
    explicit DimLeadWitPage(DimLeadWitPageModel& model, QWidget* parent = nullptr);

protected:
    void BuildControls() override;

private:
    DimLeadWitPageModel& m_;
};

class DimTextPage : public ZVDetailPage {
public:
    explicit DimTextPage(DimTextPageModel& model, QWidget* parent = nullptr);

protected:
    void BuildControls() override;

private:
    DimTextPageModel& m_;
};
