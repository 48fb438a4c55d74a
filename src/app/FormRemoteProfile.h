#pragma once
#include "jobs/RemoteProfile.h"

#include <QDialog>

#include <vector>

class IPasswordStore;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// Edits the list of server profiles: one is shown at a time; "Add" makes an
// "Untitled" one with a free name, "Delete" removes the shown one. OK checks
// every profile and stays open on the first problem; then passwords go to the
// keyring when there is one, and the list is saved to file.
class TFormRemoteProfile : public QDialog {
    Q_OBJECT
public:
    TFormRemoteProfile(std::vector<TRemoteProfile> profiles, std::string file, IPasswordStore& store,
                       QWidget* parent = nullptr);

    const std::vector<TRemoteProfile>& Profiles() const { return m_profiles; }
    QListWidget* List() const { return m_list; }
    QLineEdit* Field(const char* name) const;
    QComboBox* QueueBox() const { return m_queue; }
    QLabel* PasswordNote() const { return m_passwordNote; }
    void AddProfile();
    void DeleteProfile();

    void accept() override;

private:
    void ShowProfile(int row);
    void TakeEdits();

    std::vector<TRemoteProfile> m_profiles;
    std::string m_file;
    IPasswordStore& m_store;
    int m_shown = -1;
    QListWidget* m_list;
    QComboBox* m_queue;
    QLabel* m_passwordNote;
};
