#pragma once
// A vertical list of bits: one cell and the bit's name per line. It is also
// the drop-down list of TBitEditComboBox.
#include "controls/CustomBitEdit.h"

class TBitEditListBox : public TCustomBitEdit {
    Q_OBJECT

public:
    explicit TBitEditListBox(QWidget* parent = nullptr);

    QRect GetBitRect(int i) const override;
    // Where the name of item i is written, beside its cell.
    QRect GetTitleRect(int i) const;

    QSize sizeHint() const override;

protected:
    void DoPaint(QPainter& painter, const QRect& client) override;
    void mousePressEvent(QMouseEvent* event) override;
};
