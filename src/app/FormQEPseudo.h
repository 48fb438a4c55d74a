#pragma once
#include "solvers/QEPseudo.h"

#include <QDialog>
#include <map>
#include <string>
#include <vector>

class QLabel;
class QTableWidget;

// The pseudopotential of each species: the UPF files of the species'
// element found in the folders, best first, with their functional, kind and
// suggested cut-offs. The files chosen go to the head of the priority list
// on OK, so every later job set-up takes them.
class TFormQEPseudo : public QDialog {
    Q_OBJECT
public:
    TFormQEPseudo(const std::vector<std::string>& labels, const std::vector<std::string>& folders,
                  QWidget* parent = nullptr);

    QTableWidget* Species() const { return m_species; }
    QTableWidget* Files() const { return m_files; }
    QLabel* Cutoffs() const { return m_cutoffs; }
    // The file shown for a species: the chosen one, or the best ranked.
    std::string FileOf(const std::string& label) const;

    void accept() override;

private:
    std::vector<RQEPseudoInfo> FilesOf(const std::string& label) const;
    void ShowFiles(int speciesRow);
    void Choose(int fileRow);
    void Refresh();

    std::vector<std::string> m_labels;
    std::vector<RQEPseudoInfo> m_all;
    std::vector<std::string> m_priority;
    std::map<std::string, std::string> m_chosen; // species label to file name
    QTableWidget* m_species;
    QTableWidget* m_files;
    QLabel* m_cutoffs;
};

// The dialog on the species of model; true when the user pressed OK and the
// priority list was saved.
bool EditQEPseudo(const TMainModel& model, QWidget* parent);
