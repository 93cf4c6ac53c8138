#pragma once
// The common base of the bit-flag controls: an integer edited as a set of
// named bits, each bit a small lettered cell that a click or the space key
// toggles. Where the cells lie is up to the derived control (GetBitRect).
#include <QColor>
#include <QStringList>
#include <QWidget>
#include <cstdint>

class QPainter;

class TCustomBitEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ GetItems WRITE SetItems)
    Q_PROPERTY(int BitFlags READ GetBitFlags WRITE SetBitFlags)
    Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int BitBorder READ GetBitBorder WRITE SetBitBorder)
    Q_PROPERTY(QChar FirstBitSym READ GetFirstBitSym WRITE SetFirstBitSym)
    Q_PROPERTY(int SelectedItem READ GetSelectedItem WRITE SetSelectedItem)
    Q_PROPERTY(QColor BitSelectColor READ GetBitSelectColor WRITE SetBitSelectColor)
    Q_PROPERTY(bool SingleBorder READ GetSingleBorder WRITE SetSingleBorder)
    Q_PROPERTY(bool Inverted READ GetInverted WRITE SetInverted)
    Q_PROPERTY(QColor Color READ GetColor WRITE SetColor)

public:
    explicit TCustomBitEdit(QWidget* parent = nullptr);

    // "Bit 0" … "Bit 7": the items a new control shows.
    static QStringList DefaultItems();

    const QStringList& GetItems() const { return FItems; }
    // The value with every bit from the item count up cleared.
    int GetBitFlags() const;
    bool GetReadOnly() const { return FReadOnly; }
    int GetBitBorder() const { return FBitBorder; }
    QChar GetFirstBitSym() const { return FFirstBitSym; }
    int GetSelectedItem() const { return FSelectedItem; }
    QColor GetBitSelectColor() const { return FBitSelectColor; }
    bool GetSingleBorder() const { return FSingleBorder; }
    bool GetInverted() const { return FInverted; }
    QColor GetColor() const { return FColor; }

    // Each setter does nothing when the value is unchanged, else stores it
    // and repaints.
    void SetItems(const QStringList& items);
    virtual void SetBitFlags(int flags); // also raises OnChange
    void SetReadOnly(bool readOnly);
    void SetBitBorder(int border);
    void SetFirstBitSym(QChar symbol);
    void SetSelectedItem(int item);
    void SetBitSelectColor(const QColor& color);
    void SetSingleBorder(bool single);
    void SetInverted(bool inverted);
    void SetColor(const QColor& color);

    // Toggles bit i, repaints and raises OnChange.
    void ChangeBitFlag(int i);

    // The cell rectangle of item i in client coordinates; empty here.
    virtual QRect GetBitRect(int i) const;
    // Side of one cell in the current font.
    int CellSize() const;
    // The character drawn in the cell of item i.
    QChar CellSymbol(int i) const;

    bool CanFocus() const { return true; }
    bool Focused() const { return FFocused; }

signals:
    void OnChange(TCustomBitEdit* sender);
    void OnSetFocus(TCustomBitEdit* sender);
    void OnKillFocus(TCustomBitEdit* sender);

protected:
    // Extra painting after the cells, inside the frame's clip.
    virtual void DoPaint(QPainter& painter, const QRect& client);
    // Handles a key before the default handling; answers whether the
    // selection moved.
    virtual bool DoKeyDown(int key);
    void DoChange();

    // The first item whose cell holds the point, or -1.
    int CellAt(const QPoint& point) const;
    bool ValidItem(int i) const { return i >= 0 && i < int(FItems.size()); }

    // The setters' rule: an unchanged value does nothing; a new one is
    // stored and repainted. Answers whether it changed.
    template <class T>
    bool Store(T& field, const T& value) {
        if (field == value)
            return false;
        field = value;
        update();
        return true;
    }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PaintCells(QPainter& painter);

    QStringList FItems;
    std::uint32_t FBitFlags = 0;
    bool FReadOnly = false;
    int FBitBorder = 0;
    QChar FFirstBitSym = QLatin1Char('0');
    int FSelectedItem = 0;
    QColor FBitSelectColor = Qt::black;
    bool FSingleBorder = false;
    bool FInverted = false;
    QColor FColor = Qt::white;
    bool FFocused = false;
};
