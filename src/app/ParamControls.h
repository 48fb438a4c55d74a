#pragma once
#include "solvers/ParamControl.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The keyword-set side of a widget. Each adapter is a child of its widget and
// goes with it; asking again for the same widget gives the same adapter, so
// every set bound to the widget recognises the control its handler is given.
// A combo box is an editable or a list combo according to isEditable().
IParamControl* ParamControl(QCheckBox* box);
IParamControl* ParamControl(QLineEdit* edit);
IParamControl* ParamControl(QComboBox* combo);
IParamControl* ParamControl(QPlainTextEdit* memo);
IParamLabel* ParamLabel(QLabel* label);
