#include "app/SettingsImport.h"
#include "app/Startup.h"
#include "model/Message.h"

#include <QDir>
#include <QFileDialog>

void OfferSettingsImport(QWidget* parent)
{
    if (!IsFirstStartOfThisVersion()) return;
    const EMsgResult answer =
        TMessage::Show("This is the first start of Zelvane " ZELVANE_VERSION
                       ".\nDo you want to import the settings of an earlier installation?",
                       EMsgType::Confirmation, EMsgButtons::YesNo);
    if (answer == EMsgResult::Yes) {
        const QString path = QFileDialog::getOpenFileName(parent, QObject::tr("Settings of an earlier installation"),
                                                          QDir::homePath(), "Settings (zvset.ini);;All files (*)");
        if (!path.isEmpty()) ImportSettings(path.toStdString());
    }
    StampSettingsVersion();
}
