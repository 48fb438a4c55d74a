#pragma once
#include "solvers/ParamCommon.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QPlainTextEdit;

// The set-up of a solver whose keyword set needs no pages of its own: one
// row per item (a combo box where the item has choices, a line otherwise,
// its hint as tool tip) and the keyword text below, following every change.
// OK checks the set and keeps it.
class TFormKeywordSetting : public QDialog {
public:
    using TKeywordOf = std::function<std::vector<std::string>()>;
    using TIsValid = std::function<bool()>;

    // param: the set the rows edit, already holding the structure's values;
    // keywordOf: its keyword text; isValid: the check before OK.
    TFormKeywordSetting(const QString& title, TParamCommon& param, TKeywordOf keywordOf, TIsValid isValid,
                        QWidget* parent = nullptr);

    QWidget* Row(const std::string& key) const { return m_rows.at(key); }
    QPlainTextEdit* Preview() const { return m_preview; }

    void accept() override;

private:
    void Changed(const std::string& key, const QString& value);

    TParamCommon& m_param;
    TKeywordOf m_keywordOf;
    TIsValid m_isValid;
    std::map<std::string, QWidget*> m_rows;
    QPlainTextEdit* m_preview;
};
