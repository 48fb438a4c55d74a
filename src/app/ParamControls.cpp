/*
 * Adapts Qt widgets to the keyword-set interfaces IParamControl and IParamLabel. Each control kind
 * derives from TWidgetControl, whose defaults return empty or false and ignore setters, and
 * overrides only what its widget supports. Every adapter is a QObject child of its widget, so it
 * is deleted with the widget. AdapterOf looks among the children before making a new adapter. User
 * edits reach the change handler through widget signals, while each programmatic setter runs under
 * a QSignalBlocker.
 */
#include "app/ParamControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace {

std::string ToStd(const QString& s) { return s.toStdString(); }
QString ToQt(const std::string& s) { return QString::fromStdString(s); }

// What every widget does alike; the kinds override what applies to them.
// Programmatic changes block the widget's signals, so the handler only
// hears the user.
template <class Widget>
class TWidgetControl : public QObject, public IParamControl {
public:
    // Parenting to the widget gives both the ownership and the lookup through children().
    explicit TWidgetControl(Widget* widget) : QObject(widget), m_widget(widget) {}

    bool IsEnabled() const override { return m_widget->isEnabled(); }
    void SetEnabled(bool enabled) override { m_widget->setEnabled(enabled); }
    // The defaults from here to SelectIndex stand for features a widget kind lacks: reads give
    // empty or false, and writes are ignored.
    std::string GetText() const override { return {}; }
    void SetText(const std::string&) override {}
    bool IsChecked() const override { return false; }
    void SetChecked(bool) override {}
    std::vector<std::string> GetLines() const override { return {}; }
    void SetLines(const std::vector<std::string>&) override {}
    std::vector<std::string> GetChoices() const override { return {}; }
    void SetChoices(const std::vector<std::string>&) override {}
    void SelectIndex(int) override {}
    // An empty tool tip shows nothing.
    void SetHint(const std::string& hint) override { m_widget->setToolTip(ToQt(hint)); }
    bool HasChangeHandler() const override { return static_cast<bool>(m_handler); }
    void SetChangeHandler(ChangeHandler handler) override { m_handler = std::move(handler); }

protected:
    // The handler receives the adapter itself, the same pointer ParamControl returns for this
    // widget.
    void Changed()
    {
        if (m_handler) m_handler(this);
    }

    Widget* m_widget;
    ChangeHandler m_handler;
};

class TCheckBoxControl : public TWidgetControl<QCheckBox> {
public:
    explicit TCheckBoxControl(QCheckBox* box) : TWidgetControl(box)
    {
        // clicked is not emitted by setChecked, so only the user's clicks reach the handler.
        connect(box, &QCheckBox::clicked, this, [this] { Changed(); });
    }
    EParamControlKind Kind() const override { return EParamControlKind::CheckBox; }
    bool IsChecked() const override { return m_widget->isChecked(); }
    void SetChecked(bool checked) override
    {
        const QSignalBlocker block(m_widget);
        m_widget->setChecked(checked);
    }
};

class TLineEditControl : public TWidgetControl<QLineEdit> {
public:
    explicit TLineEditControl(QLineEdit* edit) : TWidgetControl(edit)
    {
        // textEdited, unlike textChanged, is not emitted by setText, so typing is reported and
        // SetText is not.
        connect(edit, &QLineEdit::textEdited, this, [this] { Changed(); });
    }
    EParamControlKind Kind() const override { return EParamControlKind::Edit; }
    std::string GetText() const override { return ToStd(m_widget->text()); }
    void SetText(const std::string& text) override
    {
        const QSignalBlocker block(m_widget);
        m_widget->setText(ToQt(text));
    }
};

class TComboBoxControl : public TWidgetControl<QComboBox> {
public:
    explicit TComboBoxControl(QComboBox* combo) : TWidgetControl(combo)
    {
        // currentTextChanged fires for programmatic changes as well, and while typing in an
        // editable combo. That is why SetText, SetChoices and SelectIndex each block signals.
        connect(combo, &QComboBox::currentTextChanged, this, [this] { Changed(); });
    }
    EParamControlKind Kind() const override
    {
        // Decided on each call, so switching the combo's editability changes the kind reported.
        return m_widget->isEditable() ? EParamControlKind::EditableCombo : EParamControlKind::ListCombo;
    }
    std::string GetText() const override { return ToStd(m_widget->currentText()); }
    void SetText(const std::string& text) override
    {
        const QSignalBlocker block(m_widget);
        // An editable combo takes any text; in a list combo, unknown text makes findText return
        // -1, which clears the selection.
        if (m_widget->isEditable())
            m_widget->setEditText(ToQt(text));
        else
            m_widget->setCurrentIndex(m_widget->findText(ToQt(text)));
    }
    std::vector<std::string> GetChoices() const override
    {
        std::vector<std::string> choices;
        for (int i = 0; i < m_widget->count(); ++i) choices.push_back(ToStd(m_widget->itemText(i)));
        return choices;
    }
    void SetChoices(const std::vector<std::string>& choices) override
    {
        // Clearing and refilling happen under one blocker, so the handler hears neither the empty
        // state nor the item the combo then makes current.
        const QSignalBlocker block(m_widget);
        m_widget->clear();
        for (const std::string& choice : choices) m_widget->addItem(ToQt(choice));
    }
    void SelectIndex(int index) override
    {
        const QSignalBlocker block(m_widget);
        m_widget->setCurrentIndex(index);
    }
};

class TMemoControl : public TWidgetControl<QPlainTextEdit> {
public:
    explicit TMemoControl(QPlainTextEdit* memo) : TWidgetControl(memo)
    {
        // textChanged also fires on setPlainText, hence the blocker in SetLines.
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    }
    EParamControlKind Kind() const override { return EParamControlKind::Memo; }
    std::vector<std::string> GetLines() const override
    {
        const QString text = m_widget->toPlainText();
        std::vector<std::string> lines;
        // Empty text gives no lines rather than one empty line. Otherwise a trailing newline
        // yields a final empty line: "a\nb\n" gives {"a", "b", ""}.
        if (text.isEmpty()) return lines;
        for (const QString& line : text.split('\n')) lines.push_back(ToStd(line));
        return lines;
    }
    // SetLines({}) and SetLines({""}) both produce empty text, which GetLines reads back as no
    // lines.
    void SetLines(const std::vector<std::string>& lines) override
    {
        QStringList text;
        for (const std::string& line : lines) text << ToQt(line);
        const QSignalBlocker block(m_widget);
        m_widget->setPlainText(text.join('\n'));
    }
};

class TLabelCaption : public QObject, public IParamLabel {
public:
    explicit TLabelCaption(QLabel* label) : QObject(label), m_label(label) {}
    // Without the "&" that marks a shortcut letter.
    std::string Caption() const override
    {
        QString text = m_label->text();
        // Each "&" and the character after it become that character: "&Name" gives "Name", and
        // "A&&B" gives "A&B".
        text.replace(QRegularExpression("&(.)"), "\\1");
        return ToStd(text);
    }
    void SetEnabled(bool enabled) override { m_label->setEnabled(enabled); }

private:
    QLabel* m_label;
};

// The adapter already made for widget, or a new one.
template <class Adapter, class Interface, class Widget>
Interface* AdapterOf(Widget* widget)
{
    // The first child of the requested adapter type is returned, so repeated calls share one
    // adapter and its handler.
    for (QObject* child : widget->children())
        if (auto* adapter = dynamic_cast<Adapter*>(child)) return adapter;
    return new Adapter(widget);
}

} // namespace

IParamControl* ParamControl(QCheckBox* box) { return AdapterOf<TCheckBoxControl, IParamControl>(box); }
IParamControl* ParamControl(QLineEdit* edit) { return AdapterOf<TLineEditControl, IParamControl>(edit); }
IParamControl* ParamControl(QComboBox* combo) { return AdapterOf<TComboBoxControl, IParamControl>(combo); }
IParamControl* ParamControl(QPlainTextEdit* memo) { return AdapterOf<TMemoControl, IParamControl>(memo); }
IParamLabel* ParamLabel(QLabel* label) { return AdapterOf<TLabelCaption, IParamLabel>(label); }
