/*
 * Builds the Designer entries for the two bit-flag controls. Each TBitEditWidgetPlugin keeps a
 * class name, header, tool tip and factory, and the collection returns these entries to Designer.
 * Designer then asks each entry for its XML and calls its factory to make an instance.
 */
#include "BitEditDesignerPlugin.h"

#include "controls/BitEditComboBox.h"
#include "controls/BitEditListBox.h"

TBitEditWidgetPlugin::TBitEditWidgetPlugin(QString className, QString header, QString toolTip,
                                           Factory factory, QObject* parent)
    : QObject(parent), FClassName(std::move(className)), FHeader(std::move(header)),
      FToolTip(std::move(toolTip)), FFactory(std::move(factory)) {}

QString TBitEditWidgetPlugin::domXml() const {
    // The object name Designer gives a new instance: the class name without
    // its leading T, as for Designer's own widgets.
    QString objectName = FClassName.mid(1);
    // Lower-cases the first remaining letter, so TBitEditComboBox gives bitEditComboBox; class
    // names need at least two characters for index 0 to exist.
    objectName[0] = objectName[0].toLower();
    return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\"/></ui>")
        .arg(FClassName, objectName);
}

TBitEditDesignerPlugin::TBitEditDesignerPlugin(QObject* parent) : QObject(parent) {
    // Each entry takes the collection as its Qt parent, so the entries are deleted with it.
    FWidgets << new TBitEditWidgetPlugin(
        QStringLiteral("TBitEditComboBox"), QStringLiteral("controls/BitEditComboBox.h"),
        QStringLiteral("Битовые флаги: ячейки битов и выпадающий список их названий"),
        [](QWidget* parent) { return new TBitEditComboBox(parent); }, this);
    FWidgets << new TBitEditWidgetPlugin(
        QStringLiteral("TBitEditListBox"), QStringLiteral("controls/BitEditListBox.h"),
        QStringLiteral("Битовые флаги: список битов с названиями"),
        [](QWidget* parent) { return new TBitEditListBox(parent); }, this);
}
