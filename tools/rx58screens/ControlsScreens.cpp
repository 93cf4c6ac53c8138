// The gallery of the bit-flag controls, and a combo box with its drop-down
// list open (the same for both editions, so rendered once).
#include "ScreenRegistry.h"
#include "controls/BitEditComboBox.h"
#include "controls/BitEditListBox.h"
#include "controls/gallery/ControlsGallery.h"

#include <QLabel>

namespace {

// A combo box whose drop-down list is opened once the window has its size;
// the list is a window of its own, so its picture is shown in place of it.
class DropDownScene : public QWidget {
public:
    DropDownScene() {
        Combo = new TBitEditComboBox(this);
        Combo->SetItems({QStringLiteral("Обрыв датчика t1"), QStringLiteral("Обрыв датчика t2"),
                         QStringLiteral("Обрыв датчика P1"),
                         QStringLiteral("Расход V1 вне диапазона"), QStringLiteral("Отказ питания"),
                         QStringLiteral("Вскрытие корпуса")});
        Combo->SetBitFlags(0x29);
        Combo->SetSelectedItem(3);
        Combo->setGeometry(QRect(QPoint(20, 20), Combo->sizeHint()));
        Picture = new QLabel(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        Combo->DoDropDown();
        QWidget* form = Combo->DropDownForm();
        Picture->setPixmap(form->grab());
        Picture->setGeometry(QRect(mapFromGlobal(form->pos()), form->size()));
        Combo->HideChildList();
    }

private:
    TBitEditComboBox* Combo;
    QLabel* Picture;
};

const screens::ScreenRegistration ControlsGallery{
    "controls-gallery", [](const screens::ScreenContext& context) -> std::unique_ptr<QWidget> {
        if (context.Ed.ProtocolVersion != 3)
            return nullptr;
        return std::make_unique<TControlsGallery>();
    }};

const screens::ScreenRegistration ControlsDropDown{
    "controls-dropdown",
    [](const screens::ScreenContext& context) -> std::unique_ptr<QWidget> {
        if (context.Ed.ProtocolVersion != 3)
            return nullptr;
        return std::make_unique<DropDownScene>();
    },
    QSize(320, 200)};

} // namespace
