#pragma once
#include "app/Startup.h"

#include <QTemporaryDir>
#include <QtGlobal>

// A GUI test run starts the core with its folders in a home of its own.
inline bool StartInHome(const QTemporaryDir& home)
{
    if (!home.isValid()) return false;
    qputenv("ZELVANE_HOME", home.path().toUtf8());
    return InitializeCore(false);
}
