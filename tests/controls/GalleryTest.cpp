// The gallery program's window: every control it shows reports its value
// beside it as it changes.
#include "controls/BitEditComboBox.h"
#include "controls/BitEditListBox.h"
#include "controls/gallery/ControlsGallery.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

TEST(ControlsGallery, ValueBesideEachControlFollowsIt) {
    TControlsGallery gallery;
    gallery.show();
    const auto controls = gallery.findChildren<TCustomBitEdit*>();
    ASSERT_GE(controls.size(), 6);
    for (TCustomBitEdit* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        auto* value = gallery.findChild<QLabel*>(control->objectName() + QStringLiteral("Value"));
        ASSERT_TRUE(value);
        EXPECT_EQ(value->text().toUInt(nullptr, 16), uint(control->GetBitFlags()));
        QTest::mouseClick(control, Qt::LeftButton, {}, control->GetBitRect(0).center());
        EXPECT_EQ(value->text().toUInt(nullptr, 16), uint(control->GetBitFlags()));
        // Every cell lies inside the space the layout gave the control.
        const int last = int(control->GetItems().size()) - 1;
        EXPECT_TRUE(control->rect().contains(control->GetBitRect(last))) << "cell " << last;
    }
}
