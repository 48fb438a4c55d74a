#pragma once
#include "model/MainModel.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class TThreeView3D;

// The supercell dialog: repetitions along a, b and c (a text below 2, or not
// a number, counts as 1), a preview of the result, and "regenerate bonds" to
// perceive the preview's bonds afresh. OK puts the preview into the current
// structure as one undoable edit, rebuilds the Z-matrix and fits the view.
class TFormSupercell : public QDialog {
    Q_OBJECT
public:
    TFormSupercell(QWidget* parent, std::function<void()> fitView);

    QLineEdit* Count(int i) const { return m_counts[i]; }
    QCheckBox* RegenerateBonds() const { return m_regenerate; }
    const TMainModel& Preview() const { return m_preview; }
    QString PreviewText() const;
    // False after a message when the structure has no cell.
    bool Apply();

private:
    void UpdatePreview();

    QLineEdit* m_counts[3];
    QCheckBox* m_regenerate;
    QLabel* m_summary;
    TThreeView3D* m_view;
    TMainModel m_preview;
    std::function<void()> m_fitView;
};
