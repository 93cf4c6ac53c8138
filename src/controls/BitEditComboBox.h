#pragma once
// Bits as a row or grid of cells with a drop-down button that opens a list of
// the bits with their names (a TBitEditListBox in a borderless pop-up).
#include "controls/CustomBitEdit.h"

class TBitEditListBox;

class TBitEditComboBox : public TCustomBitEdit {
    Q_OBJECT
    Q_PROPERTY(int ColumnCount READ GetColumnCount WRITE SetColumnCount)
    Q_PROPERTY(int ButtonWidth READ GetButtonWidth WRITE SetButtonWidth)

public:
    explicit TBitEditComboBox(QWidget* parent = nullptr);
    ~TBitEditComboBox() override;

    int GetColumnCount() const { return FColumnCount; }
    int GetButtonWidth() const { return FButtonWidth; }
    void SetColumnCount(int count);
    void SetButtonWidth(int width);
    // Also passes the value on to an open drop-down list.
    void SetBitFlags(int flags) override;

    QRect GetBitRect(int i) const override;
    QRect GetButtonRect() const;

    // Opens the drop-down list below the control (above it near the
    // desktop's bottom) and gives it the focus.
    void DoDropDown();
    void HideChildList();

    // The drop-down list and its pop-up, null before the first drop-down.
    TBitEditListBox* DropDownList() const { return FList; }
    QWidget* DropDownForm() const { return FDropDown; }
    bool DroppedDown() const;
    bool ButtonPressed() const { return FButtonPressed; }

    QSize sizeHint() const override;

protected:
    void DoPaint(QPainter& painter, const QRect& client) override;
    bool DoKeyDown(int key) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void OnChangeList(TCustomBitEdit* sender);
    void OnKillFocusList(TCustomBitEdit* sender);

private:
    void CreateDropDown();

    int FColumnCount = 0;
    int FButtonWidth = 18;
    bool FButtonPressed = false;
    bool FTracking = false;
    QWidget* FDropDown = nullptr;
    TBitEditListBox* FList = nullptr;
    bool FIgnoreNextPress = false;
    bool FUpdatingList = false;
};
