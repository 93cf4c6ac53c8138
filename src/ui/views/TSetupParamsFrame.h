#pragma once

#include "editions/Edition.h"
#include "editions/Rx58Records.h"
#include "ui/views/ScrollingFrame.h"
#include "views/SetupParamsValues.h"

#include <vector>

class QGridLayout;
class QTabWidget;

// The setup-parameter tab and editor: every setup field in an edit, a
// drop-down list, a spin box or a date or time picker, named after its field
// (SerialNum, ThermoSheme2, ImpulseWeight3 …). The version-3 edition keeps
// the channels and reactions on the pages of PageControl1; the version-2
// edition has no page control and stands everything on one surface. The
// frame keeps no record: ReadSetupParams builds one from the controls.
class TSetupParamsFrame : public ScrollingFrame {
    Q_OBJECT
public:
    explicit TSetupParamsFrame(const Edition& edition, QWidget* parent = nullptr);

    // Fills the item lists, limits the drop-down heights to 40 rows and
    // selects the first page; once, after creation.
    void InitSetupParamsView();
    // Sets every control from the record (overwriting anything typed).
    void ShowSetupParams(const RX58SetupParams& params);
    // Builds a record from the controls.
    void ReadSetupParams(RX58SetupParams& params) const;

    // What the controls hold now, for the report.
    views::SetupParamsValues CurrentValues() const;

    const Edition& GetEdition() const { return Ed; }

private:
    QWidget* MakeControl(const views::SetupControl& control, QWidget* parent);
    void PlaceControls();
    void ApplyValues(const views::SetupParamsValues& values);

    const Edition& Ed;
    QTabWidget* PageControl = nullptr;
    std::vector<QWidget*> Controls; // parallel to views::SetupParamsControls(Ed)
};
