#pragma once

#include <QDialog>
#include <QMap>

class QBoxLayout;
class QDomElement;
class QPushButton;
class QSettings;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The settings dialog. Its pages are built at every opening from a layout
// document: one page per section, one control per setting, each editing the
// store's key "settings/" + the control's id. Apply and OK write what differs
// from the store and let the Tracer announce the changed ids.
class SettingsWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char *DefaultLayout = ":/other/resources/settings.xml";

    explicit SettingsWindow(QWidget *parent = nullptr, const QString &layoutPath = QLatin1String(DefaultLayout));

    QTreeWidget *pageTree() const { return m_pageTree; }
    QStackedWidget *pages() const { return m_pages; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *applyButton() const { return m_applyButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    // The control of a setting; radios are told apart by their value.
    QWidget *control(const QString &id, int value = 0) const;

public slots:
    void on_pageTree_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void on_settings_Apply_pressed();
    void on_settings_OK_pressed();

private:
    void fitPageTree();
    void buildPages(const QDomElement &element, QBoxLayout *layout, QTreeWidgetItem *parentItem, const QSettings &settings);
    void buildSection(const QDomElement &section, QTreeWidgetItem *parentItem, const QSettings &settings);
    void buildGroup(const QDomElement &group, QBoxLayout *layout, QTreeWidgetItem *parentItem, const QSettings &settings);
    void buildControl(const QDomElement &element, QBoxLayout *layout, const QSettings &settings);
    void addTitled(QWidget *control, const QDomElement &element, QBoxLayout *layout);
    void enterControl(const QString &id, int value, QWidget *control);
    void save(const QDomElement &element, QSettings &settings, QStringList &changedIds) const;

    QTreeWidget *m_pageTree;
    QStackedWidget *m_pages;
    QPushButton *m_cancelButton;
    QPushButton *m_applyButton;
    QPushButton *m_okButton;
    QMap<QString, QMap<int, QWidget *>> m_controls;
    QString m_layoutPath;
};
