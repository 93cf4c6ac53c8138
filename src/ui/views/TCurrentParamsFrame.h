#pragma once

#include "editions/Edition.h"
#include "editions/Rx58Records.h"
#include "ui/views/ScrollingFrame.h"
#include "views/CurrentParamsTexts.h"

#include <vector>

class QCheckBox;
class QLineEdit;

// The current-parameter tab: the counters, flows, temperatures and
// pressures in text boxes, the time counters as hours and minutes, and the
// abnormal-situation words as labelled check boxes. A display: it keeps the
// record it showed last and hands that out; nothing typed is ever read.
// Controls carry the names of their quantities (Q1, TStime_1_1, NS_5_13).
class TCurrentParamsFrame : public ScrollingFrame {
    Q_OBJECT
public:
    explicit TCurrentParamsFrame(const Edition& edition, QWidget* parent = nullptr);

    // Captions the check boxes with their bit names and texts; once, after
    // creation.
    void InitCurrentParamsView();
    // Keeps a copy of the record and fills every control from it. A time
    // box that has the input focus and is editable keeps its text.
    void ShowCurrentParams(const RX58CurrentParams& params);
    // The record last shown (the zero record before any).
    void ReadCurrentParams(RX58CurrentParams& params) const;

    // Read-only: the boxes can be selected and copied but not edited, and the
    // check boxes do not take clicks; the texts stay legible, unlike a
    // disabled frame's.
    void SetReadOnly(bool readOnly);

    // What the controls show now (typed text included), for the report.
    views::CurrentParamsTexts ShownTexts() const;

    const Edition& GetEdition() const { return Ed; }

protected:
    // Read-only check boxes ignore clicks and keys.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Box {
        const views::CurrentBox* Control;
        QLineEdit* Edit;
    };

    void BuildBoxes();
    void BuildConditionGroups();

    const Edition& Ed;
    RX58CurrentParams Kept{};
    bool ReadOnly = false;
    std::vector<Box> Boxes;
    std::vector<std::vector<QCheckBox*>> NsChecks; // [word - 1][bit]
};
