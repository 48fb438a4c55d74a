#pragma once
#include <QWidget>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class TSpectrumChart;

// The NMR window: isotropic shieldings of one element (or all) as shifts
// against a reference shielding, stick heights counting degenerate lines.
class TFormSpectrumNMR : public QWidget {
    Q_OBJECT
public:
    explicit TFormSpectrumNMR(QWidget* parent = nullptr);
    // elements: per atom, the symbols; shieldings in atom order.
    bool Setup(const std::string& fileName, const std::vector<std::string>& elements,
               const std::vector<double>& shieldings);
    void Redraw();
    TSpectrumChart* Chart() const { return m_chart; }
    QComboBox* Element() const { return m_element; }
    QComboBox* Reference() const { return m_reference; }
    QLineEdit* Shielding() const { return m_shielding; }
    QLineEdit* XMin() const { return m_xMin; }
    QLineEdit* XMax() const { return m_xMax; }

private:
    std::vector<std::string> m_elements;
    std::vector<double> m_shieldings;
    TSpectrumChart* m_chart;
    QComboBox* m_element;
    QComboBox* m_reference;
    QLineEdit* m_shielding;
    QLineEdit* m_tolerance;
    QLineEdit* m_xMin;
    QLineEdit* m_xMax;
    void FillReferences();
};
