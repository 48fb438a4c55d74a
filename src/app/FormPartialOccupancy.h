#pragma once
#include "crystal/PartialOccupancy.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// The partial-occupancy generator: repetitions, the sites with their
// species, occupancies and valences (read from the structure), the total
// valence the structures must have, an optional limit on their number, and
// the file kind; Generate writes the ordered structures into a chosen folder.
class TFormPartialOccupancy : public QDialog {
    Q_OBJECT
public:
    explicit TFormPartialOccupancy(QWidget* parent = nullptr);

    QSpinBox* Repeat(int i) const { return m_repeat[i]; }
    QTableWidget* Sites() const { return m_table; }
    QLineEdit* TotalValence() const { return m_total; }
    QLineEdit* Limit() const { return m_limit; }
    QComboBox* Kind() const { return m_kind; }
    QString EstimateText() const;
    // The request as the controls give it; empty after a message.
    std::optional<ROccupancyRequest> Request() const;
    // Asks for the folder ("Select output folder") unless one is given.
    bool Generate(const QString& folder = {});

private:
    std::optional<ROccupancyRequest> RequestOrError(std::string& error) const;
    void UpdateEstimate();

    QSpinBox* m_repeat[3];
    QTableWidget* m_table;
    QLineEdit* m_total;
    QLineEdit* m_limit;
    QComboBox* m_kind;
    QLabel* m_estimate;
    std::vector<RVector3> m_places; // fractional, one per site
    TCell m_cell;
    std::string m_name;
};
