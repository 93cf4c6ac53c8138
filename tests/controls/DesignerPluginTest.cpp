// The Qt Designer plugin loads as Designer loads it and makes working
// controls.
#include "controls/BitEditComboBox.h"

#include <QPluginLoader>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <gtest/gtest.h>

// RX58_DESIGNER_PLUGIN is a string macro naming the plugin file, which QPluginLoader loads the
// same way Designer does.
TEST(DesignerPlugin, OffersBothControlsInTheLibGroup) {
    QPluginLoader loader(QStringLiteral(RX58_DESIGNER_PLUGIN));
    QObject* instance = loader.instance();
    // On failure, the loader's error text is printed with the assertion.
    ASSERT_TRUE(instance) << loader.errorString().toStdString();
    auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(instance);
    ASSERT_TRUE(collection);
    QStringList names;
    for (QDesignerCustomWidgetInterface* widget : collection->customWidgets()) {
        names << widget->name();
        EXPECT_EQ(widget->group(), QStringLiteral("Lib"));
        EXPECT_TRUE(widget->includeFile().startsWith(QStringLiteral("controls/")));
        // The XML handed to Designer must mention the widget's name, and the class that
        // createWidget builds must carry that same name.
        EXPECT_TRUE(widget->domXml().contains(widget->name()));
        QWidget parent;
        QWidget* made = widget->createWidget(&parent);
        ASSERT_TRUE(made);
        EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), widget->name());
        // Each widget that is made must accept the BitFlags property that forms set.
        EXPECT_TRUE(made->setProperty("BitFlags", 3));
    }
    // The collection must offer exactly these two names, in this order.
    EXPECT_EQ(names, (QStringList{"TBitEditComboBox", "TBitEditListBox"}));
}
