#pragma once
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;

// Where a new project goes and what it is called. The location kind is
// remembered in the settings; accept() happens only after every check passed.
class TFormSaveProj : public QDialog {
    Q_OBJECT
public:
    enum ELocation { LocArbitrary = 0, LocLastOpened = 1, LocUserData = 2 };

    // lastOpenedFolder: the folder of the file opened last.
    TFormSaveProj(const QString& lastOpenedFolder, QWidget* parent);

    QString Location() const;
    // The project file to create; set once the dialog is accepted.
    QString ProjFile() const { return m_projFile; }

    QButtonGroup* LocationKinds() const { return m_kinds; }
    QComboBox* FolderBox() const { return m_folder; }
    QLineEdit* NameEdit() const { return m_name; }
    void SaveC();

private:
    void BrowseC();
    void LocationChanged();

    QButtonGroup* m_kinds;
    QComboBox* m_folder;
    QString m_lastOpened;
    QLineEdit* m_name;
    QString m_projFile;
};
