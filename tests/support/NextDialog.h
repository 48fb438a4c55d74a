#pragma once
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Once the next modal dialog is up (polled every 10 ms, up to attempts
// times), lets act work on it; act decides how it closes.
inline void OnNextModalDialog(std::function<void(QDialog*)> act, int attempts = 200)
{
    QTimer::singleShot(10, [act, attempts] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (attempts > 0) OnNextModalDialog(act, attempts - 1);
            return;
        }
        act(dialog);
    });
}
