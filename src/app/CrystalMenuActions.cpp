// The Crystal menu of the main window.
#include "app/FormCrystalBuilder.h"
#include "app/FormMain.h"
#include "model/EditCrystal.h"

#include <QAction>
#include <QMenuBar>

void TFormMain::CreateCrystalMenu()
{
    QMenu* crystal = menuBar()->addMenu(tr("&Crystal"));
    QAction* builder = crystal->addAction(tr("Crystal &Builder..."), this, [this] {
        auto* form = new TFormCrystalBuilder(this);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    });
    builder->setObjectName("CrystalBuilderC");
    crystal->addAction(tr("&Space Group"), this, [] { TEditCrystal::SpaceGroupC(); })->setObjectName("SpaceGroupC");
    crystal->addAction(tr("Make &Primitive Cell"), this, [] { TEditCrystal::MakePrimitiveC(); })
        ->setObjectName("MakePrimitiveC");
    crystal->addAction(tr("Make &Conventional Cell (Standardised)"), this, [] { TEditCrystal::MakeConventionalC(); })
        ->setObjectName("MakeConventionalC");
}
