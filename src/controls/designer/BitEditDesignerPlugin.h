/*
 * Each TBitEditWidgetPlugin answers Designer's queries from the fields its constructor stores, and
 * createWidget passes the parent straight to the stored factory. TBitEditDesignerPlugin is the
 * single object the library exports, and it returns the entries it built.
 */
#pragma once
// Qt Designer plugin: puts the bit-flag controls on Designer's widget box
// (group "Lib") so a developer can place them on a form.
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <functional>

// One control as Designer sees it.
class TBitEditWidgetPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    using Factory = std::function<QWidget*(QWidget* parent)>;
    TBitEditWidgetPlugin(QString className, QString header, QString toolTip, Factory factory,
                         QObject* parent);

    QString name() const override { return FClassName; }
    QString group() const override { return QStringLiteral("Lib"); }
    QString toolTip() const override { return FToolTip; }
    // The same text serves as tool tip and as What's This help.
    QString whatsThis() const override { return FToolTip; }
    QString includeFile() const override { return FHeader; }
    // No icon is supplied.
    QIcon icon() const override { return {}; }
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override { return FFactory(parent); }
    bool isInitialized() const override { return FInitialized; }
    // The form editor argument is ignored; the flag only records that Designer has called
    // initialize.
    void initialize(QDesignerFormEditorInterface*) override { FInitialized = true; }
    QString domXml() const override;

private:
    QString FClassName;
    QString FHeader;
    QString FToolTip;
    Factory FFactory;
    bool FInitialized = false;
};

class TBitEditDesignerPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
    explicit TBitEditDesignerPlugin(QObject* parent = nullptr);
    // Returns a copy of the pointer list; the entries stay children of the collection.
    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return FWidgets; }

private:
    // Filled once in the constructor, in the order the controls appear in Designer.
    QList<QDesignerCustomWidgetInterface*> FWidgets;
};
