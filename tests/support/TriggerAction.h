#pragma once
#include <QAction>
#include <QTest>
#include <QWidget>

// Triggers the window's action with that text, as a menu click would; a
// test failure when there is none.
inline void TriggerAction(QWidget& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == text) {
            action->trigger();
            return;
        }
    QFAIL(qPrintable("no action " + text));
}
